#pragma once
// Who may try a typed room code now. Four letters make only 83,521 codes, so guesses are
// rationed before they are checked: an address has a few slips free and then waits, twice as
// long after each further wrong code; and the whole hub takes only a trickle of wrong codes, so
// that many addresses together guess no faster than that. When the trickle is used up, typed
// codes are refused for a while, the right one too; the QR code's secret and the seats' tokens
// still admit.
#include <chrono>
#include <cstddef>
#include <map>
#include <string>

#include "phones/hub.h"
#include "phones/rate_limit.h"

namespace phones {

class CodeGuard {
 public:
  static constexpr int freeSlips = 3;
  static constexpr Clock::duration firstWait = std::chrono::seconds(2);
  static constexpr Clock::duration longestWait = std::chrono::minutes(10);
  static constexpr Clock::duration forgetAfter = std::chrono::hours(1);
  static constexpr double hubBurst = 10, hubPerSecond = 1.0 / 30;
  static constexpr Clock::duration pause = std::chrono::minutes(2);
  static constexpr std::size_t maxAddresses = 1024;

  enum class Verdict { check, wait, paused };
  Verdict mayTry(const std::string& address, Clock::time_point now);
  void wrong(const std::string& address, Clock::time_point now);
  bool paused(Clock::time_point now) const { return now < pausedUntil_; }

 private:
  struct Address {
    int wrong = 0;
    Clock::time_point last{}, until{};
  };
  Address* of(const std::string& address, Clock::time_point now);
  std::map<std::string, Address> addresses_;
  TokenBucket hub_{hubBurst, hubPerSecond};
  Clock::time_point pausedUntil_{};
};

}  // namespace phones
