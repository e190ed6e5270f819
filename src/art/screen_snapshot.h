#pragma once

struct ScreenSnapshot {
  short cursorRow = 1;
  short cursorColumn = 1;
  short background = 0;
  short foreground = 7;
};

// Saves the 2000 cells into the one cell buffer and returns cursor and colour.
ScreenSnapshot saveScreen();
void restoreScreen(const ScreenSnapshot& snapshot);
