#pragma once
// The big screen for the viewers: the newest page, cursor and blink clock, and the notes of the
// speaker's timeline still to sound. Each viewer keeps what it was last sent; catchUp makes the
// frames that bring it to the newest state, however many states it skipped, so that a slow viewer
// never holds the game up nor builds a queue. Every time in a frame is on the hub's clock, so that
// a relay could carry the frames unchanged. Not thread-safe: the Hub holds it under its lock.
//
//   {"type":"screen","whole":W,"mono":M,"clock":[S,AT],"cursor":[ROW,COLUMN,VISIBLE],
//    "cells":[[INDEX,"BASE64"],...]}
//       W 1: every cell follows; 0: only runs of changed cells. A run starts at cell INDEX
//       (0-1999, row by row) and holds two bytes a cell, character then attribute. The console's
//       clock stood at S seconds (the blink's phase) at AT milliseconds of the hub's clock.
//   {"type":"notes","notes":[[START,HZ,LENGTH],...]}
//       tones starting at START milliseconds of the hub's clock, LENGTH milliseconds long.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "console/backend.h"
#include "phones/hub.h"

namespace phones {

struct Note {
  Clock::time_point start;
  double hz = 0;
  double seconds = 0;
};

// What one viewer has been sent.
struct ViewerSeen {
  bool screen = false;  // anything at all
  ScreenCells cells{};
  CursorState cursor{};
  bool monochrome = false;
  double seconds = 0;  // the console's clock at `at`
  Clock::time_point at{};
  std::uint64_t notes = 0;  // the number of the next note to send
};

// Notes kept for viewers that have not been sent them yet: a few seconds of the fastest tunes.
inline constexpr std::size_t maxKeptNotes = 256;
// A viewer's blink runs on the clock it was sent; a clock that stood still since puts it off by
// more than this, and the clock is sent again.
inline constexpr double blinkDrift = 0.002;

class ScreenFeed {
 public:
  // True when a viewer would be sent something for it.
  bool show(const ScreenCells& cells, CursorState cursor, bool monochrome, double seconds,
            Clock::time_point now);
  void play(const Note& note);

  // The frames (none when it is current) that bring a viewer from `seen` to now; `seen` follows.
  std::vector<std::string> catchUp(ViewerSeen& seen, Clock::time_point now) const;

 private:
  bool shown_ = false;
  ScreenCells cells_{};
  CursorState cursor_{};
  bool monochrome_ = false;
  double seconds_ = 0;
  Clock::time_point at_{};
  std::deque<Note> notes_;
  std::uint64_t firstNote_ = 0;  // the number of notes_.front()
  std::string screenFrame(const ViewerSeen& seen) const;
  std::string notesFrame(ViewerSeen& seen, Clock::time_point now) const;
  bool clockOff(const ViewerSeen& seen) const;
};

}  // namespace phones
