#include "phones/clock_sync.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
  samples_[count_ % kept] = {phoneMs - msOf(sent), msOf(now) - phoneMs, phoneMs, now};
  ++count_;
  update();
}

// A sample bounds the offset: the phone stamped its pong after the ping left and before the pong
// arrived, so the offset lies between -backMs and outMs.
bool ClockSync::agrees(const Sample& sample, double offsetMs) {
  constexpr double slackMs = 0.01;
  return -sample.backMs - slackMs <= offsetMs && offsetMs <= sample.outMs + slackMs;
}

void ClockSync::update() {
  const std::size_t n = std::min(count_, kept);
  // The offset most samples allow: one of their lower ends. Ties go to the newest sample's.
  double shared = 0;
  std::size_t most = 0;
  for (std::size_t age = 0; age < n; ++age) {
    const double candidate = -samples_[(count_ - 1 - age) % kept].backMs;
    std::size_t allowing = 0;
    for (std::size_t i = 0; i < n; ++i) allowing += agrees(samples_[i], candidate);
    if (allowing > most) most = allowing, shared = candidate;
  }
  double out = std::numeric_limits<double>::infinity(), back = out, trip = out;
  for (std::size_t i = 0; i < n; ++i) {
    if (!agrees(samples_[i], shared)) continue;
    out = std::min(out, samples_[i].outMs);
    back = std::min(back, samples_[i].backMs);
    trip = std::min(trip, samples_[i].outMs + samples_[i].backMs);
  }
  offsetMs_ = (out - back) / 2;
  roundTrip_ = std::chrono::duration_cast<Clock::duration>(Milliseconds(trip));
  double longest = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (agrees(samples_[i], shared)) longest = std::max(longest, samples_[i].backMs + offsetMs_);
  // The offset errs by up to half the quickest round trip either way.
  bound_ = std::min(std::chrono::duration_cast<Clock::duration>(Milliseconds(longest + trip / 2)),
                    maxOneWayBound);
}

Clock::time_point ClockSync::toHub(double phoneMs, Clock::time_point fallback) const {
  if (!synced()) return fallback;
  double hubMs = phoneMs - offsetMs_;
  if (!std::isfinite(hubMs)) return fallback;
  // Far off means a wrong clock: the caller clamps it to the arrival anyway.
  double fromFallback = std::clamp(hubMs - msOf(fallback), -1e6, 1e6);
  return fallback + std::chrono::duration_cast<Clock::duration>(Milliseconds(fromFallback));
}

Clock::duration ClockSync::oneWayBound() const {
  return synced() ? bound_ : Clock::duration{};
}

Clock::duration ClockSync::roundTrip() const {
  return roundTrip_;
}

}  // namespace phones
