#include <cstdio>
#include <cstring>

#include "report.h"

std::vector<Benchmark>& benchmarks() {
  static std::vector<Benchmark> all;
  return all;
}

void figure(const std::string& what, double value, const std::string& unit, double goal,
            bool atMost) {
  bool met = atMost ? value <= goal : value >= goal;
  std::printf("  %-60s %10.3f %-6s goal %s %g %-6s %s\n", what.c_str(), value, unit.c_str(),
              atMost ? "<=" : ">=", goal, unit.c_str(), met ? "met" : "MISSED");
}

void reading(const std::string& what, double value, const std::string& unit) {
  std::printf("  %-60s %10.3f %-6s\n", what.c_str(), value, unit.c_str());
}

void reportUsage(const std::string& what, const Usage& usage, double cpuGoal,
                 std::optional<double> wakeupGoal) {
  figure(what + ": CPU, share of one core", usage.whole.cpuPercent, "%", cpuGoal);
  std::string wakeups = what + ": wakeups a second";
  if (wakeupGoal)
    figure(wakeups, usage.whole.wakeupsPerSecond, "/s", *wakeupGoal);
  else
    reading(wakeups, usage.whole.wakeupsPerSecond, "/s");
  int idle = 0;
  for (const Usage::Share& thread : usage.threads) {
    if (thread.cpuPercent == 0 && thread.wakeupsPerSecond == 0) {
      ++idle;
      continue;
    }
    std::printf("    thread %-16s %8.4f %% CPU %8.2f wakeups/s\n", thread.name.c_str(),
                thread.cpuPercent, thread.wakeupsPerSecond);
  }
  if (idle > 0) std::printf("    threads that did not run: %d\n", idle);
  if (usage.endedThreads > 0)
    reading("  threads seen that ended meanwhile", usage.endedThreads, "");
  if (usage.endedCpuPercent > 0) {
    reading("  threads that ended meanwhile: CPU, counted above", usage.endedCpuPercent, "%");
    std::printf("    (their wakeups are not counted: the kernel keeps no total of them)\n");
  }
}

void unmeasured(const std::string& what, const std::string& why) {
  std::printf("  %-60s not measured: %s\n", what.c_str(), why.c_str());
}

// Runs every benchmark, or those whose name contains the first argument.
int main(int argc, char** argv) {
  std::printf("LETTERHUTSELS benchmarks\n");
  for (const auto& benchmark : benchmarks()) {
    if (argc > 1 && !std::strstr(benchmark.name.c_str(), argv[1])) continue;
    std::printf("%s\n", benchmark.name.c_str());
    std::fflush(stdout);
    benchmark.run();
    std::fflush(stdout);
  }
  return 0;
}
