/*
 * Compares the desk's seats with those last shown and redraws the panel when they differ.
 */
#include "party/panel_follower.h"

#include <cmath>
#include <limits>
#include <utility>

#include "party/phones_panel.h"

PanelFollower::PanelFollower(const JoinDesk& desk, std::function<void(const SidePanel&)> show)
    : desk_(desk), show_(std::move(show)), nextShowing_(-std::numeric_limits<double>::infinity()) {}

double PanelFollower::look(double now) {
  SeatsNow seats = desk_.seatsNow();
  if (shown_ == seats) return std::numeric_limits<double>::infinity();
  if (now < nextShowing_) return nextShowing_;
  show_(phonesPanel(desk_.card(), seats));
  shown_ = seats;
  // The first tick boundary strictly past `now`: a showing exactly on tick 5 holds the next until
  // tick 6.
  nextShowing_ = (std::floor(now * ticksPerSecond) + 1) / ticksPerSecond;
  return std::numeric_limits<double>::infinity();
}
