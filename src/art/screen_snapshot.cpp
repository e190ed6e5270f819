#include "art/screen_snapshot.h"

#include "console/console.h"
#include "shell/shell_state.h"

ScreenCells snapshotCells{};

namespace {

std::uint16_t displaySegment() {
  return shell.videoSegment == colorSegment ? colorSegment : monoSegment;
}

}  // namespace

ScreenSnapshot saveScreen() {
  ScreenSnapshot snapshot;
  snapshot.cursorRow = static_cast<short>(console.cursorRow());
  snapshot.cursorColumn = static_cast<short>(console.cursorColumn());
  // A blank printed where the game never writes shows the colour in use.
  console.locate(25, 79);
  console.print(" ");
  const int attribute = console.readAttribute(25, 79);
  // The blink bit travels as foreground + 16, so that setColor takes the pair back.
  snapshot.foreground = static_cast<short>((attribute & 15) + (attribute & 0x80 ? 16 : 0));
  snapshot.background = static_cast<short>(attribute >> 4 & 7);
  console.setColor(7, 0);
  console.locate(25, 79);
  console.print(" ");
  console.copyScreenOut(displaySegment(), snapshotCells);
  return snapshot;
}

void restoreScreen(const ScreenSnapshot& snapshot) {
  console.copyScreenIn(displaySegment(), snapshotCells);
  console.locate(snapshot.cursorRow, snapshot.cursorColumn);
  console.setColor(snapshot.foreground, snapshot.background);
}
