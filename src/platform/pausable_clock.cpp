#include "platform/pausable_clock.h"

#include <algorithm>
#include <chrono>

double PausableClock::now() const {
  if (!stoppedAt_) lastLook_ = Clock::now();
  return std::chrono::duration<double>(stoppedAt_.value_or(lastLook_) - origin_ - stood_).count();
}

void PausableClock::stop() {
  standFrom(Clock::now());
}

void PausableClock::stopAtLastLook() {
  standFrom(lastLook_);
}

void PausableClock::standFrom(Clock::time_point at) {
  if (stoppedAt_) return;
  stoppedAt_ = at;
  if (listener_) listener_(true);
}

PausableClock::Clock::duration PausableClock::run() {
  if (!stoppedAt_) return {};
  lastLook_ = Clock::now();  // a stop seen late can never reach back before this run
  Clock::duration stood = std::max(Clock::duration{}, lastLook_ - *stoppedAt_);
  stood_ += stood;
  stoppedAt_.reset();
  if (listener_) listener_(false);
  return stood;
}

PausableClock::Clock::time_point PausableClock::timePoint(double seconds) const {
  return origin_ + stood_ +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}
