#include "phones/clock_sync.h"

#include <algorithm>
#include <cmath>

namespace phones {
namespace {

using Milliseconds = std::chrono::duration<double, std::milli>;

double msOf(Clock::time_point t) {
  return Milliseconds(t.time_since_epoch()).count();
}

}  // namespace

std::uint32_t ClockSync::ping(Clock::time_point now) {
  std::uint32_t id = nextId_++;
  outstanding_[id % outstanding_.size()] = {id, now};
  return id;
}

void ClockSync::pong(std::uint32_t id, double phoneMs, Clock::time_point now) {
  auto& [sentId, sent] = outstanding_[id % outstanding_.size()];
  if (id == 0 || sentId != id || now < sent) return;
  sentId = 0;
  Sample& sample = samples_[count_ % kept];
  sample.roundTrip = now - sent;
  sample.phoneMs = phoneMs;
  sample.arrived = now;
  sample.offsetMs = phoneMs - (msOf(sent) + msOf(now)) / 2;
  ++count_;
}

std::optional<std::size_t> ClockSync::best() const {
  std::size_t n = std::min(count_, kept);
  if (n == 0) return std::nullopt;
  std::size_t best = 0;
  for (std::size_t i = 1; i < n; ++i)
    if (samples_[i].roundTrip < samples_[best].roundTrip) best = i;
  return best;
}

Clock::time_point ClockSync::toHub(double phoneMs, Clock::time_point fallback) const {
  auto b = best();
  if (!b) return fallback;
  double hubMs = phoneMs - samples_[*b].offsetMs;
  if (!std::isfinite(hubMs)) return fallback;
  // Far off means a wrong clock: the caller clamps it to the arrival anyway.
  double fromFallback = std::clamp(hubMs - msOf(fallback), -1e6, 1e6);
  return fallback + std::chrono::duration_cast<Clock::duration>(Milliseconds(fromFallback));
}

Clock::duration ClockSync::oneWayBound() const {
  auto b = best();
  if (!b) return unsyncedBound;
  Clock::duration longest{};
  for (std::size_t i = 0; i < std::min(count_, kept); ++i) {
    const Sample& s = samples_[i];
    longest = std::max(longest, s.arrived - toHub(s.phoneMs, s.arrived));
  }
  // The offset errs by up to half the best round trip either way.
  return std::min(longest + samples_[*b].roundTrip / 2, unsyncedBound);
}

Clock::duration ClockSync::roundTrip() const {
  auto b = best();
  return b ? samples_[*b].roundTrip : Clock::duration{};
}

}  // namespace phones
