#include "process_stats.h"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

// A field of a /proc status file ("voluntary_ctxt_switches"), or -1.
long statusField(const std::string& file, std::string_view field) {
  std::ifstream status(file);
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
      return std::stol(line.substr(field.size() + 1));
  return -1;
}

ThreadCount countOf(const std::string& task) {
  ThreadCount count;
  std::getline(std::ifstream(task + "/comm"), count.name);
  long long nanoseconds = 0;  // schedstat: time on the CPU, time waiting for it, timeslices
  std::ifstream(task + "/schedstat") >> nanoseconds;
  count.cpuSeconds = static_cast<double>(nanoseconds) * 1e-9;
  count.switches = statusField(task + "/status", "voluntary_ctxt_switches") +
                   statusField(task + "/status", "nonvoluntary_ctxt_switches");
  return count;
}

// utime and stime of /proc/<pid>/stat, fields 14 and 15, which the kernel keeps for the whole
// thread group, ended threads included. The name in field 2 may hold blanks: count from its end.
double allThreadsCpuSeconds(const std::string& process) {
  std::string stat;
  std::getline(std::ifstream("/proc/" + process + "/stat"), stat);
  std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string::npos) return 0;
  std::istringstream fields(stat.substr(nameEnd + 2));
  std::string skipped;
  for (int field = 3; field < 14; ++field) fields >> skipped;
  unsigned long long user = 0, system = 0;
  fields >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

ProcessSample sampleProcess(pid_t pid) {
  std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  ProcessSample sample{
      std::chrono::steady_clock::now(), {}, allThreadsCpuSeconds(std::to_string(pid))};
  if (DIR* folder = opendir(tasks.c_str())) {
    while (dirent* entry = readdir(folder))
      if (entry->d_name[0] != '.')
        sample.threads[std::stoi(entry->d_name)] = countOf(tasks + "/" + entry->d_name);
    closedir(folder);
  }
  return sample;
}

Usage usageBetween(const ProcessSample& before, const ProcessSample& after) {
  Usage usage;
  usage.seconds = std::chrono::duration<double>(after.at - before.at).count();
  auto share = [&](const std::string& name, double cpu, long switches) {
    return Usage::Share{name, 100 * cpu / usage.seconds,
                        static_cast<double>(switches) / usage.seconds};
  };
  double cpu = 0;
  long switches = 0;
  for (const auto& [id, now] : after.threads) {
    auto then = before.threads.find(id);
    ThreadCount start = then == before.threads.end() ? ThreadCount{} : then->second;
    double threadCpu = now.cpuSeconds - start.cpuSeconds;
    long threadSwitches = now.switches - start.switches;
    usage.threads.push_back(share(now.name, threadCpu, threadSwitches));
    cpu += threadCpu;
    switches += threadSwitches;
  }
  for (const auto& [id, then] : before.threads) usage.endedThreads += !after.threads.contains(id);
  // Below the kernel's 1/100 s the difference is rounding, not a thread.
  double ended = after.allThreadsCpuSeconds - before.allThreadsCpuSeconds - cpu;
  if (ended <= 0.02) ended = 0;
  usage.endedCpuPercent = 100 * ended / usage.seconds;
  usage.whole = share("whole process", cpu + ended, switches);
  return usage;
}

long statusKb(const std::string& process, std::string_view field) {
  return statusField("/proc/" + process + "/status", field);
}
