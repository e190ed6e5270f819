// The whole-screen snapshot that lets the abort dialog leave no trace.
#include "art/screen_snapshot.h"

#include <gtest/gtest.h>

#include <vector>

#include "virtual_console.h"

namespace {

struct Pair {
  int foreground;  // +16 blinks
  int background;
};

// Every pair the game draws in, and one blinking pair.
std::vector<Pair> colourPairs() {
  std::vector<Pair> pairs;
  for (int fg : {0, 7, 14, 15})
    for (int bg = 0; bg <= 7; ++bg) pairs.push_back({fg, bg});
  pairs.push_back({30, 4});
  return pairs;
}

int attributeOf(Pair p) {
  return (p.foreground & 15) | p.background << 4 | (p.foreground & 16 ? 0x80 : 0);
}

}  // namespace

class ScreenSnapshotTest : public VirtualConsoleTest {
 protected:
  // A screen with every glyph code and every colour pair in its cells; the cell at 25,79 is the
  // blank in 7 on 0 that a snapshot leaves there.
  void fillScreen() {
    const std::vector<Pair> pairs = colourPairs();
    ScreenCells cells;
    for (std::size_t i = 0; i < cells.size(); ++i)
      cells[i] = static_cast<std::uint16_t>(i % 256 | attributeOf(pairs[i % pairs.size()]) << 8);
    cells[24 * 80 + 78] = ' ' | 0x07 << 8;
    console.copyScreenIn(shell.videoSegment, cells);
  }

  // What the abort dialog does in between: its own colour, box and cursor.
  static void drawOver() {
    console.setColor(0, 3);
    for (int row = 11; row <= 15; ++row) {
      console.locate(row, 27, false);
      console.print("##########################");
    }
    console.locate(13, 40, false);
  }
};

TEST_F(ScreenSnapshotTest, RoundTripRestoresCellsCursorAndColour) {
  for (bool color : {true, false}) {
    useDisplay(color);
    fillScreen();
    int n = 0;
    for (Pair p : colourPairs()) {
      const int row = 1 + n % 24, column = 1 + (n * 7) % 80;
      const bool visible = n % 2 == 0;
      ++n;
      console.setColor(p.foreground, p.background);
      console.locate(row, column, visible);
      const ScreenCells before = console.cells();

      const ScreenSnapshot snapshot = saveScreen();
      EXPECT_EQ(console.attribute(), attribute(7, 0));
      drawOver();
      console.locate(13, 40, visible);
      restoreScreen(snapshot);

      ASSERT_EQ(console.cells(), before) << p.foreground << " on " << p.background;
      EXPECT_EQ(console.cursorRow(), row);
      EXPECT_EQ(console.cursorColumn(), column);
      EXPECT_EQ(console.cursorVisible(), visible);
      console.print("X");
      EXPECT_EQ(attributeAt(row, column), attributeOf(p)) << p.foreground << " on " << p.background;
      fillScreen();
    }
    EXPECT_TRUE(errors.empty()) << "colour " << color;
  }
}
