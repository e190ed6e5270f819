#pragma once
// Buzz races over real links with known true press times: a hub in the lab's first namespace,
// two seated phones in the next two, each pressing at a time the race sets (the namespaces share
// one clock, so it is the true time), stamped on its own clock, which runs apart from the hub's.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "net_lab.h"
#include "phones/hub.h"

namespace phones {

class BuzzRaces {
 public:
  // `wake` is the hub's: called when it has keys for the game. A `doctored` second phone
  // stamps one pong in four and every press 250 ms early.
  explicit BuzzRaces(
      const NetLab& lab, std::function<void()> wake = [] {}, bool doctored = false);
  ~BuzzRaces();

  Hub& hub() { return *hub_; }
  // Phone `which` (0 or 1) presses at `at`, on its own: for a game that publishes its phases.
  void pressAt(std::size_t which, Clock::time_point at);

  struct Tally {
    int right = 0;                  // the earlier press won
    int wrong = 0;                  // the later one did
    int undecided = 0;              // no winner came within a second
    std::vector<double> decidedMs;  // from the earlier press to its winner's digit
  };
  // `count` races, each with the presses `gap` apart, the earlier one by phone `first` (0 or 1),
  // or by a phone drawn at random.
  Tally run(int count, std::chrono::milliseconds gap, std::optional<std::size_t> first = {});

 private:
  struct Phone;
  std::unique_ptr<Hub> hub_;
  std::unique_ptr<Phone> phones_[2];
  std::mt19937 random_{20};
  int round_ = 0;
};

}  // namespace phones
