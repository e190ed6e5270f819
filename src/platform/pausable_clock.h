#pragma once
// The console's clock on a real screen: the monotonic clock less every stretch in which the game
// stood still because it could not be seen or could not run (suspended, stopped from outside, its
// output blocked, the too-small notice showing, the window minimised). On return it goes on from
// the moment it stopped.
#include <functional>
#include <optional>
#include <utility>

#include "console/backend.h"

class PausableClock {
 public:
  using Clock = MonotonicClock;

  // Seconds since the clock was made, less the time it stood; while it stands, the moment it
  // stopped.
  double now() const;
  bool standing() const { return stoppedAt_.has_value(); }

  // Stands still from now. No effect while standing.
  void stop();
  // Stands still from the last moment now() told: for a stop that is only seen after it, as a
  // process stopped from outside learns it once it runs again.
  void stopAtLastLook();
  // Runs again; how long it stood (zero when it was running).
  Clock::duration run();

  // Told `true` each time the clock comes to stand and `false` each time it runs again, on the
  // thread that stops and runs it.
  void onStanding(std::function<void(bool)> listener) { listener_ = std::move(listener); }

  // A moment of now()'s scale on the monotonic clock, as the clock stands at present.
  Clock::time_point timePoint(double seconds) const;

 private:
  Clock::time_point origin_ = Clock::now();
  mutable Clock::time_point lastLook_ = origin_;
  Clock::duration stood_{};
  std::optional<Clock::time_point> stoppedAt_;
  std::function<void(bool)> listener_;

  void standFrom(Clock::time_point at);
};
