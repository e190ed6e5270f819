#pragma once
// The picture of the page kept between frames: each update redraws only the cells whose look
// changed (their cell, the cursor, a blink phase, the display kind) and says which, so that a
// backend uploads and shows only those, and says when the clock alone will next change it.
#include <vector>

#include "platform/raster/raster.h"

// Cells next to each other on one row, 0-based: a rectangle of pixels to upload.
struct CellRun {
  int row;
  int column;
  int count;

  bool operator==(const CellRun&) const = default;
};

class ScreenImage {
 public:
  ScreenImage();

  // Brings the picture up to the page, cursor and time; returns the runs of cells redrawn, row by
  // row and left to right (none when nothing changed). The first update draws every cell.
  const std::vector<CellRun>& update(const ScreenCells& cells, CursorState cursor, bool monochrome,
                                     double seconds);
  // The next time after `seconds` at which a blink phase changes a cell now shown (a visible
  // cursor, a character with the blink bit); infinity when nothing shown blinks.
  double nextChange(double seconds) const;

  // modeWidth x modeHeight pixels, row by row.
  const std::vector<Pixel>& pixels() const { return pixels_; }

 private:
  bool differs(int index, const ScreenCells& cells, int cursorIndex, bool blinkChanged,
               bool cursorBlinkChanged) const;
  void addToRuns(int row, int column);

  std::vector<Pixel> pixels_;
  std::vector<CellRun> runs_;
  bool drawn_ = false;
  ScreenCells cells_{};
  int cursorIndex_ = -1;  // where a visible cursor stands, -1 hidden
  bool monochrome_ = false;
  BlinkPhases phases_;
};
