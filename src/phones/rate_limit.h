#pragma once
// Limits per network address: how often it may open a connection.
#include <chrono>
#include <cstddef>
#include <map>
#include <string>

#include "phones/hub.h"

namespace phones {

// A bucket that holds up to `burst` tokens and gains `perSecond` a second.
class TokenBucket {
 public:
  TokenBucket(double burst, double perSecond)
      : burst_(burst), perSecond_(perSecond), tokens_(burst) {}
  bool take(Clock::time_point now);
  // How long until a token is there (zero when one is).
  Clock::duration wait(Clock::time_point now);
  bool full(Clock::time_point now) const;
  bool ready(Clock::time_point now) const { return tokensAt(now) >= 1; }  // take would succeed
  // Takes `amount` tokens; false when there were fewer (then none are left).
  bool spend(double amount, Clock::time_point now);

 private:
  double tokensAt(Clock::time_point now) const;
  void refill(Clock::time_point now);
  double burst_, perSecond_, tokens_;
  Clock::time_point last_{};
};

class AddressLimits {
 public:
  bool admitConnection(const std::string& address, Clock::time_point now);

 private:
  struct Limits {
    TokenBucket connections{20, 5};
  };
  Limits* of(const std::string& address, Clock::time_point now);
  static constexpr std::size_t maxAddresses = 1024;
  std::map<std::string, Limits> limits_;
};

}  // namespace phones
