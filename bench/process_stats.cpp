#include "process_stats.h"

#include <dirent.h>

#include <fstream>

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

}  // namespace

ProcessSample sampleProcess(pid_t pid) {
  std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  ProcessSample sample{std::chrono::steady_clock::now(), {}};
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
  usage.whole = share("whole process", cpu, switches);
  return usage;
}

long statusKb(const std::string& process, std::string_view field) {
  return statusField("/proc/" + process + "/status", field);
}
