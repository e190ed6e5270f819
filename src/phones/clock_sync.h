#pragma once
// One phone's clock against the hub's, from pings and their pongs. The offset comes from the
// quickest recent trips: the quickest way out and the quickest way back, each taken from the
// sample where it was smallest (for one sample's two legs are seldom alike, while the two
// quickest ways of a link are). The one-way bound is the longest recent trip from the phone to
// the hub under that offset, the time a press may take to arrive. A pong whose stamp contradicts
// the round trips most samples agree on (a doctored page's) is left out of both.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "phones/hub.h"

namespace phones {

// The longest a press may count before its arrival, however slow the phone's link looks: so
// long do others wait for it at most.
inline constexpr Clock::duration maxOneWayBound = std::chrono::milliseconds(100);

class ClockSync {
 public:
  // The id of the ping to send now.
  std::uint32_t ping(Clock::time_point now);
  // The answer to ping `id`, stamped `phoneMs` by the phone, arrived `now`. Unknown or stale ids
  // are ignored.
  void pong(std::uint32_t id, double phoneMs, Clock::time_point now);

  bool synced() const { return count_ > 0; }
  // The hub's time of the phone's `phoneMs` (its arrival when not synced: `fallback`).
  Clock::time_point toHub(double phoneMs, Clock::time_point fallback) const;
  // How long before its arrival a press of this phone may count; zero until it is synced, since
  // its presses then count from their arrival.
  Clock::duration oneWayBound() const;
  Clock::duration roundTrip() const;             // the best recent one (zero when not synced)
  double offsetMs() const { return offsetMs_; }  // the phone's clock minus the hub's

 private:
  static constexpr std::size_t kept = 32;  // samples: a minute at the pings' pace
  struct Sample {
    double outMs = 0;   // the phone's answer stamp minus the ping's sending: offset + way out
    double backMs = 0;  // the answer's arrival minus its stamp: way back - offset
    double phoneMs = 0;
    Clock::time_point arrived;
  };
  void update();
  static bool agrees(const Sample& sample, double offsetMs);

  std::uint32_t nextId_ = 1;
  std::array<std::pair<std::uint32_t, Clock::time_point>, 4> outstanding_{};
  std::array<Sample, kept> samples_{};
  std::size_t count_ = 0;  // samples taken in all (the newest is at (count_ - 1) % kept)
  double offsetMs_ = 0;    // phone minus hub
  Clock::duration roundTrip_{}, bound_{};
};

}  // namespace phones
