#pragma once
// Buzz races over real links with known true press times: a hub in the lab's first namespace,
// two seated phones in the next two, each pressing at a time the race sets (the namespaces share
// one clock, so it is the true time), stamped on its own clock, which runs apart from the hub's.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <thread>

#include "net_lab.h"
#include "phones/hub.h"

namespace phones {

class BuzzRaces {
 public:
  explicit BuzzRaces(const NetLab& lab);
  ~BuzzRaces();

  struct Tally {
    int right = 0;      // the earlier press won
    int wrong = 0;      // the later one did
    int undecided = 0;  // no winner came within a second
  };
  // `count` races, each with the presses `gap` apart, the earlier one by a phone drawn at random.
  Tally run(int count, std::chrono::milliseconds gap);

 private:
  struct Phone;
  std::unique_ptr<Hub> hub_;
  std::unique_ptr<Phone> phones_[2];
  std::mt19937 random_{20};
  int round_ = 0;
};

}  // namespace phones
