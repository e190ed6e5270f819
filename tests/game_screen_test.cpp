// The fixed parts of the game screen, cell by cell.
#include "art/game_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "virtual_console.h"

namespace {

std::string repeated(std::string_view glyph, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += glyph;
  return s;
}

// A box line: a corner or side, `width` fill characters, a corner or side (CP437).
std::string boxLine(std::string_view left, std::string_view fill, int width,
                    std::string_view right) {
  return std::string(left) + repeated(fill, width) + std::string(right);
}

struct Span {
  int row;
  int column;
  std::string text;  // CP437
  bool titleBar;     // else a box, 7 on 0
};

// Every cell that drawGameScreen writes.
std::vector<Span> screenMap() {
  const std::string rule = repeated("═"_cp437, 80);
  const auto top = [](int w) { return boxLine("╔"_cp437, "═"_cp437, w, "╗"_cp437); };
  const auto side = [](int w) { return boxLine("║"_cp437, " ", w, "║"_cp437); };
  const auto bottom = [](int w) { return boxLine("╚"_cp437, "═"_cp437, w, "╝"_cp437); };
  std::vector<Span> spans = {
      {1, 1, rule, true},
      {2, 1, "   LETTERHUTSELS" + std::string(49, ' ') + "ZUM Software   ", true},
      {3, 1, rule, true},
      {17, 3, top(53), false},
      {24, 3, bottom(53), false},
      {17, 59, top(18), false},
      {21, 59, bottom(18), false},
      {22, 59, top(18), false},
      {23, 59, side(18), false},
      {24, 59, bottom(18), false},
  };
  for (int row = 18; row <= 23; ++row) spans.push_back({row, 3, side(53), false});
  for (int row = 18; row <= 20; ++row) spans.push_back({row, 59, side(18), false});
  return spans;
}

}  // namespace

class GameScreen : public VirtualConsoleTest {};

TEST_F(GameScreen, MatchesTheScreenMapOnBothDisplays) {
  for (bool color : {true, false}) {
    useDisplay(color);
    console.setColor(15, 0);
    console.clearScreen();
    drawGameScreen();

    // Cells not written keep the blank of the clear.
    std::array<std::array<int, 81>, 26> chars{}, attributes{};
    for (auto& row : chars) row.fill(' ');
    for (auto& row : attributes) row.fill(attribute(15, 0));
    const int bar = color ? attribute(15, 5) : attribute(0, 7);
    for (const Span& s : screenMap()) {
      for (std::size_t i = 0; i < s.text.size(); ++i) {
        const auto col = static_cast<std::size_t>(s.column) + i;
        chars[static_cast<std::size_t>(s.row)][col] = static_cast<unsigned char>(s.text[i]);
        attributes[static_cast<std::size_t>(s.row)][col] = s.titleBar ? bar : attribute(7, 0);
      }
    }
    for (int row = 1; row <= 25; ++row) {
      std::string expected;
      for (int col = 1; col <= 80; ++col)
        expected +=
            static_cast<char>(chars[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]);
      ASSERT_EQ(text(row, 1, 80), utf8(expected)) << "row " << row << " colour " << color;
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(attributeAt(row, col),
                  attributes[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)])
            << row << "," << col << " colour " << color;
    }
    EXPECT_EQ(console.attribute(), attribute(7, 0));
    EXPECT_TRUE(errors.empty());
  }
}
