/*
 * Rations wrong codes per address and for the whole hub: mayTry is asked before a code is
 * compared, and wrong, called after a mismatch, spends the hub's allowance and lengthens the
 * address's wait.
 */
#include "phones/code_guard.h"

#include <algorithm>

namespace phones {

CodeGuard::Address* CodeGuard::of(const std::string& address, Clock::time_point now) {
  auto forgotten = [now](const auto& entry) {
    return now - entry.second.last >= forgetAfter && now >= entry.second.until;
  };
  if (auto known = addresses_.find(address); known != addresses_.end()) {
    if (forgotten(*known)) known->second = {};
    return &known->second;
  }
  if (addresses_.size() >= maxAddresses) std::erase_if(addresses_, forgotten);
  if (addresses_.size() >= maxAddresses) return nullptr;
  return &addresses_[address];
}

CodeGuard::Verdict CodeGuard::mayTry(const std::string& address, Clock::time_point now) {
  if (paused(now)) return Verdict::paused;
  Address* a = of(address, now);
  // A crowd of addresses that this hub cannot follow waits as one that guessed.
  if (!a || now < a->until) return Verdict::wait;
  // Comes after the address's own wait, so an address that must still wait does not start the
  // pause for everyone.
  if (!hub_.ready(now)) {
    pausedUntil_ = now + pause;
    return Verdict::paused;
  }
  return Verdict::check;
}

void CodeGuard::wrong(const std::string& address, Clock::time_point now) {
  hub_.take(now);
  Address* a = of(address, now);
  if (!a) return;
  a->last = now;
  if (++a->wrong <= freeSlips) return;
  Clock::duration wait = firstWait;
  // The fourth wrong code waits 2 s, the fifth 4 s, the twelfth 512 s; the thirteenth reaches 1024
  // s and is cut to 600.
  for (int i = freeSlips + 1; i < a->wrong && wait < longestWait; ++i) wait *= 2;
  a->until = now + std::min(wait, longestWait);
}

}  // namespace phones
