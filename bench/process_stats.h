#pragma once
// What /proc tells of a process: what the scheduler counted of each of its threads (CPU time to
// the nanosecond, how often it was switched out), and its memory.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One thread as the scheduler counts it.
struct ThreadCount {
  std::string name;  // its comm: "letterhutsels", "SDLAudioP2", ...
  double cpuSeconds = 0;
  long switches = 0;  // voluntary and involuntary: each voluntary one ends in a wakeup
};

// The threads of a process that live at one moment, by thread id, and the CPU time of all the
// threads it ever had, those that ended too (the kernel counts that to 1/100 s only).
struct ProcessSample {
  std::chrono::steady_clock::time_point at;
  std::map<pid_t, ThreadCount> threads;
  double allThreadsCpuSeconds = 0;
};

ProcessSample sampleProcess(pid_t pid);

// What a process used between two samples, as a share of one core and wakeups a second: the whole
// process and each thread. A thread that started counts from nothing. The CPU of threads that
// ended in between, those that came and went unseen too, is the process's total less that of the
// threads still there; it is part of the whole, but their wakeups are not.
struct Usage {
  struct Share {
    std::string name;
    double cpuPercent = 0;
    double wakeupsPerSecond = 0;
  };
  double seconds = 0;
  Share whole;
  std::vector<Share> threads;
  int endedThreads = 0;        // seen in the first sample and gone by the second
  double endedCpuPercent = 0;  // of every thread that ended meanwhile, seen or not
};

Usage usageBetween(const ProcessSample& before, const ProcessSample& after);

// A field of /proc/<process>/status in kB (VmHWM, VmRSS), or -1; `process` is a pid or "self".
long statusKb(const std::string& process, std::string_view field);
