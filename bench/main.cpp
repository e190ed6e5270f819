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
  std::printf("  %-52s %10.3f %-6s goal %s %g %-6s %s\n", what.c_str(), value, unit.c_str(),
              atMost ? "<=" : ">=", goal, unit.c_str(), met ? "met" : "MISSED");
}

void unmeasured(const std::string& what, const std::string& why) {
  std::printf("  %-52s not measured: %s\n", what.c_str(), why.c_str());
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
