#pragma once
// Saving the whole screen under the abort dialog and putting it back afterwards.
#include "console/console.h"

struct ScreenSnapshot {
  short cursorRow = 1;
  short cursorColumn = 1;
  short background = 0;
  short foreground = 7;
};

// The cells of the last saved screen. One buffer suffices: the abort dialog, its only user,
// never opens inside itself.
extern ScreenCells snapshotCells;

// Saves the 2000 cells into snapshotCells and returns cursor and colour.
ScreenSnapshot saveScreen();
void restoreScreen(const ScreenSnapshot& snapshot);
