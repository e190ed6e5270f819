#pragma once
// One report for every figure: each benchmark registers itself and prints its figures through
// `figure`, beside its goal.
#include <functional>
#include <string>
#include <vector>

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
// A figure that could not be measured here, and why.
void unmeasured(const std::string& what, const std::string& why);
