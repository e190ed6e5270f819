#include "platform/raster/screen_image.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::uint16_t blinkBit = 0x8000;

int cursorIndexOf(CursorState cursor) {
  return cursor.visible ? (cursor.row - 1) * screenColumns + cursor.column - 1 : -1;
}

}  // namespace

ScreenImage::ScreenImage() : pixels_(modeWidth * modeHeight, cgaPalette[0]) {
  runs_.reserve(screenCellCount);
}

bool ScreenImage::differs(int index, const ScreenCells& cells, int cursorIndex, bool blinkChanged,
                          bool cursorBlinkChanged) const {
  auto i = static_cast<std::size_t>(index);
  if (!drawn_ || cells[i] != cells_[i]) return true;
  if (blinkChanged && (cells[i] & blinkBit)) return true;
  bool cursorBefore = index == cursorIndex_, cursorNow = index == cursorIndex;
  return cursorBefore != cursorNow || (cursorNow && cursorBlinkChanged);
}

const std::vector<CellRun>& ScreenImage::update(const ScreenCells& cells, CursorState cursor,
                                                bool monochrome, double seconds) {
  if (monochrome != monochrome_) drawn_ = false;
  BlinkPhases phases = blinkPhasesAt(seconds);
  bool blinkChanged = phases.characters != phases_.characters;
  bool cursorBlinkChanged = phases.cursor != phases_.cursor;
  int cursorIndex = cursorIndexOf(cursor);

  runs_.clear();
  for (int i = 0; i < screenCellCount; ++i) {
    if (!differs(i, cells, cursorIndex, blinkChanged, cursorBlinkChanged)) continue;
    renderCell(cells[static_cast<std::size_t>(i)], monochrome, phases, i == cursorIndex,
               &pixels_[cellOffset(i)], modeWidth);
    addToRuns(i / screenColumns, i % screenColumns);
  }

  cells_ = cells;
  cursorIndex_ = cursorIndex;
  monochrome_ = monochrome;
  phases_ = phases;
  drawn_ = true;
  return runs_;
}

void ScreenImage::addToRuns(int row, int column) {
  if (!runs_.empty() && runs_.back().row == row &&
      runs_.back().column + runs_.back().count == column)
    ++runs_.back().count;
  else
    runs_.push_back({row, column, 1});
}

double ScreenImage::nextChange(double seconds) const {
  double next = std::numeric_limits<double>::infinity();
  if (cursorIndex_ >= 0) next = nextCursorBlink(seconds);
  if (std::any_of(cells_.begin(), cells_.end(), [](std::uint16_t c) { return c & blinkBit; }))
    next = std::min(next, nextCharacterBlink(seconds));
  return next;
}
