#pragma once
// One report for every figure: each benchmark registers itself and prints its figures through
// `figure`, beside its goal.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "process_stats.h"

struct Benchmark {
  std::string name;
  std::function<void()> run;
};

std::vector<Benchmark>& benchmarks();

struct RegisterBenchmark {
  RegisterBenchmark(std::string name, std::function<void()> run) {
    benchmarks().push_back({std::move(name), std::move(run)});
  }
};

// Prints one line: the figure, its unit, the goal and whether it is met. `atMost` says whether
// smaller is better (the goal is a maximum) or larger is.
void figure(const std::string& what, double value, const std::string& unit, double goal,
            bool atMost = true);
// A figure that has no goal of its own: shown for what it explains.
void reading(const std::string& what, double value, const std::string& unit);
// A figure that could not be measured here, and why.
void unmeasured(const std::string& what, const std::string& why);
// What a process used, `what` saying where and when: the whole process against its goals, then
// each thread's CPU and wakeups.
void reportUsage(const std::string& what, const Usage& usage, double cpuGoal,
                 std::optional<double> wakeupGoal = std::nullopt);
