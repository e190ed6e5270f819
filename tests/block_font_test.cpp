// The block letters that words are drawn in.
#include "art/block_font.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "virtual_console.h"

class BlockFont : public VirtualConsoleTest {
 protected:
  void SetUp() override {
    VirtualConsoleTest::SetUp();
    initBlockFont();
  }
  static std::string shape(char letter, int row) { return utf8(glyphRow(letter - 64, row)); }
};

TEST_F(BlockFont, EveryRowIsFourBlockCharacters) {
  const std::string allowed = std::string(" ") + std::string("█▀▄▌▐"_cp437);
  for (int letter = 1; letter <= 26; ++letter) {
    for (int row = 1; row <= 5; ++row) {
      const std::string& glyph = glyphRow(letter, row);
      ASSERT_EQ(glyph.size(), 4u) << letter << "," << row;
      ASSERT_EQ(glyph.find_first_not_of(allowed), std::string::npos)
          << letter << "," << row << " " << utf8(glyph);
    }
  }
  for (int i = 0; i <= 26; ++i) EXPECT_EQ(glyphRow(i, 0), "") << i;
  for (int row = 0; row <= 5; ++row) EXPECT_EQ(glyphRow(0, row), "") << row;
}

TEST_F(BlockFont, ShapesOfTheLetters) {
  struct Case {
    char letter;
    int row;
    const char* glyph;
  };
  const Case cases[] = {
      {'A', 1, "█▀▀█"}, {'Z', 5, "█▄▄▄"}, {'I', 3, " █  "}, {'J', 1, "   █"}, {'J', 5, "▄▄▄▀"},
      {'T', 2, " ▐▌ "}, {'V', 3, "▐▌▐▌"}, {'X', 2, "▐▌▐▌"}, {'Y', 4, " ▐▌ "}, {'Z', 3, " ▐▌ "},
      {'M', 1, "▄██▄"}, {'N', 2, "█▐ █"}, {'N', 4, "█ ▌█"}, {'Q', 5, "▀▄█▄"}, {'R', 5, "█ ▐▌"},
      {'D', 1, "█▀▄ "}, {'G', 3, "█ ▄▄"}, {'K', 3, "██  "}, {'S', 3, "▀▀▀█"}, {'W', 5, "▀██▀"},
  };
  for (const Case& c : cases) EXPECT_EQ(shape(c.letter, c.row), c.glyph) << c.letter << c.row;
  for (int row : {2, 4, 5}) EXPECT_EQ(shape('A', row), shape('H', row)) << row;
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(shape('E', row), shape('F', row)) << row;
  EXPECT_NE(shape('E', 5), shape('F', 5));
}

// Callers index by character code - 64; anything else must not read past the table.
TEST_F(BlockFont, IndexOutsideTheTableReadsEmpty) {
  const std::pair<int, int> outside[] = {{27, 1}, {-1, 1}, {1, 6}, {1, -1}, {'a' - 64, 2}};
  for (auto [letter, row] : outside) EXPECT_EQ(glyphRow(letter, row), "") << letter << "," << row;
}
