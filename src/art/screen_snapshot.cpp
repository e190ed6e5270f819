#include "art/screen_snapshot.h"

// In progress.
ScreenSnapshot saveScreen() { return {}; }
void restoreScreen(const ScreenSnapshot&) {}
