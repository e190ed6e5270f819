#pragma once
// The program shell's own variables.
#include <cstdint>

struct ShellState {
  short quitRequested = 0;
  short menuChoice = 0;
  std::uint16_t videoSegment = 0;  // 0xB000 monochrome, 0xB800 colour
  short errorCode = 0;
};

extern ShellState shell;

// True when the display found at start-up is the monochrome one.
inline bool monochromeDisplay() {
  return shell.videoSegment == 0xB000;
}
