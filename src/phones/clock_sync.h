#pragma once
// One phone's clock against the hub's, from pings and their pongs. The offset comes from the
// sample with the smallest round trip among the recent ones (its two legs are the most alike, so
// halving it errs least); the one-way bound is the longest recent trip from the phone to the hub
// under that offset, the time a press may take to arrive.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "phones/hub.h"

namespace phones {

// Without a sample a phone's press counts from its arrival, and others wait for it this long.
inline constexpr Clock::duration unsyncedBound = std::chrono::milliseconds(100);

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
  Clock::duration oneWayBound() const;
  Clock::duration roundTrip() const;  // the best recent one (zero when not synced)

 private:
  static constexpr std::size_t kept = 16;  // samples: a minute at the pings' pace
  struct Sample {
    Clock::duration roundTrip{};
    double phoneMs = 0;         // when the phone answered
    Clock::time_point arrived;  // when the answer came
    double offsetMs = 0;        // phone minus hub, in ms, by this sample
  };
  std::optional<std::size_t> best() const;

  std::uint32_t nextId_ = 1;
  std::array<std::pair<std::uint32_t, Clock::time_point>, 4> outstanding_{};
  std::array<Sample, kept> samples_{};
  std::size_t count_ = 0;  // samples taken in all (the newest is at (count_ - 1) % kept)
};

}  // namespace phones
