#pragma once
// The program shell's own variables, and the colour choice that follows the display kind.
#include <cstdint>

struct ShellState {
  short quitRequested = 0;
  short menuChoice = 0;
  std::uint16_t videoSegment = 0;  // 0xB000 monochrome, 0xB800 colour
  short errorCode = 0;
};

extern ShellState shell;

struct ColorPair {
  int foreground;
  int background;
};

// Sets `onColor` on a colour display and `onMonochrome` on the monochrome one.
void setDisplayColor(ColorPair onColor, ColorPair onMonochrome);
