#include "art/game_screen.h"

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "shell/shell_state.h"

namespace {

std::string repeated(std::string_view glyph, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += glyph;
  return s;
}

void printAt(int row, int column, std::string_view text) {
  console.locate(row, column);
  console.print(text);
}

// A double-lined frame around the region.
void drawBox(const ScreenRegion& box) {
  const int width = box.inside().width();
  const std::string rule = repeated("═"_cp437, width);
  printAt(box.top, box.left, std::string("╔"_cp437) + rule + std::string("╗"_cp437));
  const std::string side = std::string("║"_cp437) +
                           std::string(static_cast<std::size_t>(width), ' ') +
                           std::string("║"_cp437);
  for (int row = box.top + 1; row < box.bottom; ++row) printAt(row, box.left, side);
  printAt(box.bottom, box.left, std::string("╚"_cp437) + rule + std::string("╝"_cp437));
}

}  // namespace

void drawGameScreen() {
  setDisplayColor({15, 5}, {0, 7});
  const std::string rule = repeated("═"_cp437, titleBar.width());
  printAt(titleBar.top, titleBar.left, rule);
  printAt(titleBar.middleRow(), titleBar.left,
          std::string(static_cast<std::size_t>(titleBar.width()), ' '));
  printAt(titleBar.bottom, titleBar.left, rule);
  printAt(titleBar.middleRow(), 4, "LETTERHUTSELS");
  printAt(titleBar.middleRow(), 66, "ZUM Software");
  console.setColor(7, 0);
  drawBox(scoreBox);
  drawBox(pointsBox);
  drawBox(messageBox);
}

void blankRegion(const ScreenRegion& region) {
  const std::string blanks(static_cast<std::size_t>(region.width()), ' ');
  for (int row = region.top; row <= region.bottom; ++row) {
    console.locate(row, region.left, false);
    console.print(blanks);
  }
}
