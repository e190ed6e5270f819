#pragma once
// A text-mode font: 256 glyphs in code page order, 8 pixels wide and 16 rows high, one byte a row
// with the leftmost pixel in the high bit (the layout of the VGA's font memory and of PSF1 files).
#include <array>
#include <cstdint>

inline constexpr int glyphHeight = 16;

struct TextFont {
  std::array<std::uint8_t, 256 * glyphHeight> rows;

  std::uint8_t row(std::uint8_t code, int y) const { return rows[code * glyphHeight + y]; }
};

// The PC's code page 437 font as Debian's console-data ships it (default8x16), converted when the
// program is built.
extern const TextFont pcFont;
