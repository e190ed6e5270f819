#include "art/block_font.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "console/cp437.h"

namespace {

using Glyph = std::array<std::string_view, 5>;

// Rows 1 to 5 of the capitals A to Z.
constexpr std::array<Glyph, 26> shapes = {{
    {"█▀▀█"_cp437, "█  █"_cp437, "█▄▄█"_cp437, "█  █"_cp437, "█  █"_cp437},  // A
    {"█▀▀▄"_cp437, "█  █"_cp437, "█▀▀▄"_cp437, "█  █"_cp437, "█▄▄▀"_cp437},  // B
    {"█▀▀█"_cp437, "█   "_cp437, "█   "_cp437, "█   "_cp437, "█▄▄█"_cp437},  // C
    {"█▀▄ "_cp437, "█ ▐▌"_cp437, "█  █"_cp437, "█ ▐▌"_cp437, "█▄▀ "_cp437},  // D
    {"█▀▀▀"_cp437, "█   "_cp437, "█▀▀ "_cp437, "█   "_cp437, "█▄▄▄"_cp437},  // E
    {"█▀▀▀"_cp437, "█   "_cp437, "█▀▀ "_cp437, "█   "_cp437, "█   "_cp437},  // F
    {"█▀▀▀"_cp437, "█   "_cp437, "█ ▄▄"_cp437, "█  █"_cp437, "█▄▄█"_cp437},  // G
    {"█  █"_cp437, "█  █"_cp437, "█▀▀█"_cp437, "█  █"_cp437, "█  █"_cp437},  // H
    {" █  "_cp437, " █  "_cp437, " █  "_cp437, " █  "_cp437, " █  "_cp437},  // I
    {"   █"_cp437, "   █"_cp437, "   █"_cp437, "   █"_cp437, "▄▄▄▀"_cp437},  // J
    {"█  █"_cp437, "█ █ "_cp437, "██  "_cp437, "█ █ "_cp437, "█  █"_cp437},  // K
    {"█   "_cp437, "█   "_cp437, "█   "_cp437, "█   "_cp437, "█▄▄▄"_cp437},  // L
    {"▄██▄"_cp437, "█▐▌█"_cp437, "█▐▌█"_cp437, "█  █"_cp437, "█  █"_cp437},  // M
    {"██ █"_cp437, "█▐ █"_cp437, "█▐▌█"_cp437, "█ ▌█"_cp437, "█ ██"_cp437},  // N
    {"▄▀▀▄"_cp437, "█  █"_cp437, "█  █"_cp437, "█  █"_cp437, "▀▄▄▀"_cp437},  // O
    {"█▀▀▄"_cp437, "█  █"_cp437, "█▀▀ "_cp437, "█   "_cp437, "█   "_cp437},  // P
    {"▄▀▄ "_cp437, "█ █ "_cp437, "█ █ "_cp437, "█ █ "_cp437, "▀▄█▄"_cp437},  // Q
    {"█▀▀▄"_cp437, "█  █"_cp437, "██▀ "_cp437, "█▐▌ "_cp437, "█ ▐▌"_cp437},  // R
    {"█▀▀▀"_cp437, "█   "_cp437, "▀▀▀█"_cp437, "   █"_cp437, "▄▄▄█"_cp437},  // S
    {"████"_cp437, " ▐▌ "_cp437, " ▐▌ "_cp437, " ▐▌ "_cp437, " ▐▌ "_cp437},  // T
    {"█  █"_cp437, "█  █"_cp437, "█  █"_cp437, "█  █"_cp437, "█▄▄█"_cp437},  // U
    {"█  █"_cp437, "█  █"_cp437, "▐▌▐▌"_cp437, " ██ "_cp437, " ▐▌ "_cp437},  // V
    {"█  █"_cp437, "█  █"_cp437, "█▐▌█"_cp437, "█▐▌█"_cp437, "▀██▀"_cp437},  // W
    {"█  █"_cp437, "▐▌▐▌"_cp437, " ▐▌ "_cp437, "▐▌▐▌"_cp437, "█  █"_cp437},  // X
    {"█  █"_cp437, "█  █"_cp437, "▀██▀"_cp437, " ▐▌ "_cp437, " ▐▌ "_cp437},  // Y
    {"▀▀▀█"_cp437, "  █ "_cp437, " ▐▌ "_cp437, " █  "_cp437, "█▄▄▄"_cp437},  // Z
}};

}  // namespace

std::array<std::array<std::string, 6>, 27> blockFont;

void initBlockFont() {
  for (std::size_t letter = 1; letter <= 26; ++letter)
    for (std::size_t row = 1; row <= 5; ++row)
      blockFont[letter][row] = std::string(shapes[letter - 1][row - 1]);
}

// An index outside the table reads as the empty entry rather than past its end.
const std::string& glyphRow(int letter, int row) {
  if (letter < 0 || letter > 26 || row < 0 || row > 5) return blockFont[0][0];
  return blockFont[static_cast<std::size_t>(letter)][static_cast<std::size_t>(row)];
}
