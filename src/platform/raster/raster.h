#pragma once
// The VGA's 80x25 text mode as pixels: cells of 9x16 in the PC's font, the CGA palette, blinking
// characters and the underline cursor, or a monochrome monitor's attributes. A pure function of
// the page, the cursor and the time, shared by every backend that shows pixels.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "console/backend.h"
#include "platform/raster/text_font.h"

inline constexpr int cellWidth = 9;  // eight of the font and a ninth, see renderCell
inline constexpr int cellHeight = glyphHeight;
inline constexpr int modeWidth = screenColumns * cellWidth;  // 720
inline constexpr int modeHeight = screenRows * cellHeight;   // 400

using Pixel = std::uint32_t;  // 0xAARRGGBB

// Where a cell's top left pixel stands in the page's picture.
constexpr std::size_t cellOffset(int index) {
  return static_cast<std::size_t>((index / screenColumns) * cellHeight * modeWidth +
                                  (index % screenColumns) * cellWidth);
}

// The sixteen colours of an attribute's nibble, as the CGA and the VGA's default palette show them.
extern const std::array<Pixel, 16> cgaPalette;
// A monochrome monitor's three shades.
inline constexpr Pixel monoBlack = 0xFF000000, monoNormal = 0xFFAAAAAA, monoIntense = 0xFFFFFFFF;

// What the VGA's blink counter shows at a time: it counts frames of 70.086 Hz, turns the cursor on
// and off every 8 frames and blinking characters every 16 (about twice a second).
struct BlinkPhases {
  bool characters = true;  // blinking characters are shown
  bool cursor = true;      // the cursor is shown, where it is visible

  bool operator==(const BlinkPhases&) const = default;
};
BlinkPhases blinkPhasesAt(double seconds);
// The first time after `seconds` at which the cursor's phase (and, every other time, the
// characters') changes.
double nextCursorBlink(double seconds);
double nextCharacterBlink(double seconds);

// The underline cursor as it stands on `cell`: in the cell's foreground, over pixel rows `top` to
// `bottom` of it, shown in the first half of every `blinkPeriod` seconds counted from 0 (for a
// screen that draws the cursor apart from the cells).
struct CursorLook {
  Pixel colour;
  int top, bottom;
  double blinkPeriod;
};
CursorLook cursorLookOn(std::uint16_t cell, bool monochrome);

// Draws one cell (character in the low byte, attribute in the high byte) with its top left pixel
// at `topLeft` in an image `pitch` pixels wide. The ninth column repeats the eighth for the line
// and block characters 0xC0-0xDF, so that frames join; for every other code it is background.
void renderCell(std::uint16_t cell, bool monochrome, BlinkPhases phases, bool cursorHere,
                Pixel* topLeft, int pitch);

// The whole page: modeWidth x modeHeight pixels, row by row.
void renderText(const ScreenCells& cells, CursorState cursor, bool monochrome, double seconds,
                std::span<Pixel, modeWidth * modeHeight> pixels);
