#include "platform/raster/raster.h"

#include <cmath>

namespace {

constexpr double vgaFrameRate = 70.086;  // 28.322 MHz over 900 x 449 dots
constexpr int cursorFrames = 8, characterFrames = 16;
constexpr int underlineRow = 15;                  // a monochrome mode's underline location
constexpr int cursorTop = 14, cursorBottom = 15;  // the BIOS's underline cursor
constexpr std::uint8_t firstJoined = 0xC0, lastJoined = 0xDF;
constexpr double pastTheEdge = 1e-6;  // a wake-up at the change lands on its far side

struct CellLook {
  Pixel foreground, background;
  bool underline = false;
};

CellLook colorLook(std::uint8_t attribute) {
  return {cgaPalette[attribute & 15], cgaPalette[attribute >> 4 & 7]};
}

// The monochrome monitor: background 7 with a dark foreground is reverse video, foreground 0 is
// nothing, foreground 1 is underlined, and bit 3 is intense.
CellLook monochromeLook(std::uint8_t attribute) {
  int foreground = attribute & 7, background = attribute >> 4 & 7;
  bool intense = attribute & 8;
  if (background == 7 && foreground == 0) return {monoBlack, monoNormal};
  if (foreground == 0) return {monoBlack, monoBlack};
  return {intense ? monoIntense : monoNormal, monoBlack, foreground == 1};
}

double nextMultiple(double seconds, int frames) {
  double period = frames / vgaFrameRate;
  return (std::floor(seconds / period) + 1) * period + pastTheEdge;
}

bool firstHalf(double seconds, int frames) {
  return static_cast<long>(std::floor(seconds * vgaFrameRate / frames)) % 2 == 0;
}

}  // namespace

const std::array<Pixel, 16> cgaPalette = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

BlinkPhases blinkPhasesAt(double seconds) {
  return {firstHalf(seconds, characterFrames), firstHalf(seconds, cursorFrames)};
}

double nextCursorBlink(double seconds) {
  return nextMultiple(seconds, cursorFrames);
}

double nextCharacterBlink(double seconds) {
  return nextMultiple(seconds, characterFrames);
}

CursorLook cursorLookOn(std::uint16_t cell, bool monochrome) {
  auto attribute = static_cast<std::uint8_t>(cell >> 8);
  CellLook look = monochrome ? monochromeLook(attribute) : colorLook(attribute);
  return {look.foreground, cursorTop, cursorBottom, 2 * cursorFrames / vgaFrameRate};
}

void renderCell(std::uint16_t cell, bool monochrome, BlinkPhases phases, bool cursorHere,
                Pixel* topLeft, int pitch) {
  auto code = static_cast<std::uint8_t>(cell & 0xFF);
  auto attribute = static_cast<std::uint8_t>(cell >> 8);
  CellLook look = monochrome ? monochromeLook(attribute) : colorLook(attribute);
  bool glyphShown = !(attribute & 0x80) || phases.characters;
  bool joined = code >= firstJoined && code <= lastJoined;
  bool cursorShown = cursorHere && phases.cursor;
  for (int y = 0; y < cellHeight; ++y) {
    unsigned bits = glyphShown ? pcFont.row(code, y) : 0;
    bits = bits << 1 | (joined ? bits & 1 : 0);  // nine columns, the ninth in bit 0
    if (glyphShown && look.underline && y == underlineRow) bits = 0x1FF;
    if (cursorShown && y >= cursorTop && y <= cursorBottom) bits = 0x1FF;
    Pixel* line = topLeft + y * pitch;
    for (int x = 0; x < cellWidth; ++x)
      line[x] = bits >> (cellWidth - 1 - x) & 1 ? look.foreground : look.background;
  }
}

void renderText(const ScreenCells& cells, CursorState cursor, bool monochrome, double seconds,
                std::span<Pixel, modeWidth * modeHeight> pixels) {
  BlinkPhases phases = blinkPhasesAt(seconds);
  int cursorIndex = cursor.visible ? (cursor.row - 1) * screenColumns + cursor.column - 1 : -1;
  for (int i = 0; i < screenCellCount; ++i)
    renderCell(cells[static_cast<std::size_t>(i)], monochrome, phases, i == cursorIndex,
               &pixels[cellOffset(i)], modeWidth);
}
