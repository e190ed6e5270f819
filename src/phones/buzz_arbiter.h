#pragma once
// One race for the buzz: presses come in by arrival, each with the time it was pressed (on the
// hub's clock) and how long others may still take to arrive with an earlier press; once that
// settle time has passed since the earliest press, the earliest press wins. One winner a race.
#include <optional>

#include "phones/hub.h"

namespace phones {

class BuzzArbiter {
 public:
  // A new race: the round waits for a buzz again.
  void reset() { *this = BuzzArbiter(); }

  // Player `player` pressed at `pressed`, arrived `arrived`; others may take `settle` to arrive.
  // False when the race is decided already (the press is late).
  bool press(int player, Clock::time_point pressed, Clock::time_point arrived,
             Clock::duration settle);

  // When the race can be decided, while it is undecided and someone pressed.
  std::optional<Clock::time_point> deadline() const;

  // The winner once the deadline has passed at `now`, once; 0 otherwise.
  int decide(Clock::time_point now);

  bool decided() const { return winner_ != 0; }
  // When the race's first press arrived (meaningful once someone pressed).
  Clock::time_point opened() const { return firstArrival_; }
  int winner() const { return winner_; }

 private:
  struct Press {
    int player = 0;
    Clock::time_point pressed;
    Clock::duration settle{};
  };
  std::optional<Press> earliest_;
  Clock::time_point firstArrival_;
  int winner_ = 0;
};

}  // namespace phones
