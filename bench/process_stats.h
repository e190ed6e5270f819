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

// The threads of a process that live at one moment, by thread id.
struct ProcessSample {
  std::chrono::steady_clock::time_point at;
  std::map<pid_t, ThreadCount> threads;
};

ProcessSample sampleProcess(pid_t pid);

// What a process used between two samples, as a share of one core and wakeups a second: the whole
// process and each thread. A thread that ended in between is missing from both (the count of
// them says so); one that started counts from nothing.
struct Usage {
  struct Share {
    std::string name;
    double cpuPercent = 0;
    double wakeupsPerSecond = 0;
  };
  double seconds = 0;
  Share whole;
  std::vector<Share> threads;
  int endedThreads = 0;
};

Usage usageBetween(const ProcessSample& before, const ProcessSample& after);

// A field of /proc/<process>/status in kB (VmHWM, VmRSS), or -1; `process` is a pid or "self".
long statusKb(const std::string& process, std::string_view field);
