#pragma once
// The game screen: its fixed frame and the regions that the rounds write into.

// Rows top..bottom and columns left..right, frame included where there is one.
struct ScreenRegion {
  int top;
  int bottom;
  int left;
  int right;

  constexpr int width() const { return right - left + 1; }
  constexpr int middleRow() const { return (top + bottom) / 2; }
  constexpr ScreenRegion inside() const { return {top + 1, bottom - 1, left + 1, right - 1}; }
};

inline constexpr ScreenRegion titleBar{1, 3, 1, 80};   // the round number on its middle row
inline constexpr ScreenRegion wordArea{7, 11, 1, 80};  // the block letters, one row per glyph row
inline constexpr ScreenRegion letterBand{13, 15, 1, 80};  // the sorted letters on its middle row
inline constexpr ScreenRegion messageBox{17, 24, 3, 57};
inline constexpr ScreenRegion scoreBox{17, 21, 59, 78};
inline constexpr ScreenRegion pointsBox{22, 24, 59, 78};
inline constexpr ScreenRegion pointsField{23, 23, 68, 69};  // the points at stake, in the box

void drawGameScreen();

// Blanks every cell of `region` in the colour set; the cursor is hidden.
void blankRegion(const ScreenRegion& region);

// The first column of a word of `length` block letters, six columns each, centred on the screen.
constexpr int wordColumn(int length) {
  return 41 - 3 * length;
}
