#include "phones/rate_limit.h"

#include <algorithm>

namespace phones {

double TokenBucket::tokensAt(Clock::time_point now) const {
  if (last_ == Clock::time_point{} || now <= last_) return tokens_;
  return std::min(burst_,
                  tokens_ + std::chrono::duration<double>(now - last_).count() * perSecond_);
}

void TokenBucket::refill(Clock::time_point now) {
  tokens_ = tokensAt(now);
  last_ = std::max(last_, now);
}

bool TokenBucket::take(Clock::time_point now) {
  refill(now);
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

Clock::duration TokenBucket::wait(Clock::time_point now) {
  refill(now);
  if (tokens_ >= 1) return {};
  return std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>((1 - tokens_) / perSecond_));
}

bool TokenBucket::spend(double amount, Clock::time_point now) {
  refill(now);
  tokens_ -= amount;
  if (tokens_ >= 0) return true;
  tokens_ = 0;
  return false;
}

bool TokenBucket::full(Clock::time_point now) const {
  return tokensAt(now) >= burst_;
}

AddressLimits::Limits* AddressLimits::of(const std::string& address, Clock::time_point now) {
  if (limits_.size() >= maxAddresses && !limits_.count(address)) {
    // Forget the addresses that have their whole allowance back: they lose nothing by it.
    std::erase_if(limits_, [now](auto& entry) { return entry.second.connections.full(now); });
    if (limits_.size() >= maxAddresses) return nullptr;  // a crowd at once: the newest wait
  }
  return &limits_[address];
}

bool AddressLimits::admitConnection(const std::string& address, Clock::time_point now) {
  Limits* limits = of(address, now);
  return limits && limits->connections.take(now);
}

}  // namespace phones
