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

// A double-lined box with `width` characters between its sides, rows top..bottom.
void drawBox(int top, int bottom, int column, int width) {
  const std::string rule = repeated("═"_cp437, width);
  printAt(top, column, std::string("╔"_cp437) + rule + std::string("╗"_cp437));
  const std::string side =
      std::string("║"_cp437) + std::string(width, ' ') + std::string("║"_cp437);
  for (int row = top + 1; row < bottom; ++row) printAt(row, column, side);
  printAt(bottom, column, std::string("╚"_cp437) + rule + std::string("╝"_cp437));
}

}  // namespace

void drawGameScreen() {
  if (monochromeDisplay())
    console.setColor(0, 7);
  else
    console.setColor(15, 5);
  const std::string rule = repeated("═"_cp437, 80);
  printAt(1, 1, rule);
  printAt(2, 1, std::string(80, ' '));
  printAt(3, 1, rule);
  printAt(2, 4, "LETTERHUTSELS");
  printAt(2, 66, "ZUM Software");
  console.setColor(7, 0);
  drawBox(17, 21, 59, 18);  // scores
  drawBox(22, 24, 59, 18);  // points at stake
  drawBox(17, 24, 3, 53);   // messages
}
