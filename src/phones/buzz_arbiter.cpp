#include "phones/buzz_arbiter.h"

#include <algorithm>

namespace phones {

bool BuzzArbiter::press(int player, Clock::time_point pressed, Clock::time_point arrived,
                        Clock::duration settle) {
  if (decided()) return false;
  if (!earliest_) firstArrival_ = arrived;
  if (!earliest_ || pressed < earliest_->pressed) earliest_ = Press{player, pressed, settle};
  return true;
}

std::optional<Clock::time_point> BuzzArbiter::deadline() const {
  if (decided() || !earliest_) return std::nullopt;
  return std::max(firstArrival_, earliest_->pressed + earliest_->settle);
}

int BuzzArbiter::decide(Clock::time_point now) {
  auto due = deadline();
  if (!due || now < *due) return 0;
  winner_ = earliest_->player;
  return winner_;
}

}  // namespace phones
