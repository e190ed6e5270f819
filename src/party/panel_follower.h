#pragma once
// The phones' panel beside the game follows the seats, shown at most once a tick however fast
// phones come and go: a change within the tick of the last showing waits for the next tick, so
// that join and leave churn costs the terminal one update a tick at most.
#include <functional>
#include <optional>

#include "platform/side_panel.h"
#include "shell/join_screen.h"

class PanelFollower {
 public:
  PanelFollower(const JoinDesk& desk, std::function<void(const SidePanel&)> show);

  // At a look for keys, at `now` on the screen's clock: shows the seats when they changed and the
  // tick of the last showing is over. Returns when to look again for a change that waits (a
  // moment past now), or infinity when none waits.
  double look(double now);

 private:
  const JoinDesk& desk_;
  std::function<void(const SidePanel&)> show_;
  std::optional<SeatsNow> shown_;
  double nextShowing_;  // the start of the tick after the last showing
};
