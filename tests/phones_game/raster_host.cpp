// The window's picture of a page, for the viewer's end-to-end test (viewer.test.js): reads
// "MONO SECONDS ROW COLUMN VISIBLE CELLS" on stdin, CELLS 2000 words of four hex digits (character
// in the low byte), and writes the 720x400 picture renderText draws, as bytes R, G, B, A a pixel
// (a canvas's ImageData), row by row.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "platform/raster/raster.h"

int main() {
  int monochrome = 0, visible = 0;
  double seconds = 0;
  CursorState cursor;
  std::string hex;
  std::cin >> monochrome >> seconds >> cursor.row >> cursor.column >> visible >> hex;
  if (!std::cin || hex.size() != 4 * screenCellCount) return 2;
  cursor.visible = visible != 0;
  ScreenCells cells{};
  for (std::size_t i = 0; i < cells.size(); ++i)
    cells[i] = static_cast<std::uint16_t>(std::stoul(hex.substr(4 * i, 4), nullptr, 16));
  std::vector<Pixel> pixels(modeWidth * modeHeight);
  renderText(cells, cursor, monochrome != 0, seconds,
             std::span<Pixel, modeWidth * modeHeight>(pixels.data(), pixels.size()));
  std::vector<unsigned char> bytes;
  bytes.reserve(pixels.size() * 4);
  for (Pixel p : pixels)
    for (int shift : {16, 8, 0, 24}) bytes.push_back(static_cast<unsigned char>(p >> shift));
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}
