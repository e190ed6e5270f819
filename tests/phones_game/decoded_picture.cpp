#include "decoded_picture.h"

#include <vector>

#include "platform/raster/raster.h"
#include "qr_scan.h"

std::string decodedCells(std::span<const std::uint16_t> cells, int columns) {
  int rows = static_cast<int>(cells.size()) / columns;
  int width = columns * cellWidth, height = rows * cellHeight;
  std::vector<Pixel> pixels(static_cast<std::size_t>(width * height));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    int row = static_cast<int>(i) / columns, column = static_cast<int>(i) % columns;
    renderCell(cells[i], false, {}, false,
               &pixels[static_cast<std::size_t>(row * cellHeight * width + column * cellWidth)],
               width);
  }
  // Grey, twice the size: every module a few pixels on each side.
  std::vector<std::uint8_t> grey;
  for (int y = 0; y < 2 * height; ++y)
    for (int x = 0; x < 2 * width; ++x) {
      Pixel p = pixels[static_cast<std::size_t>((y / 2) * width + x / 2)];
      grey.push_back(
          static_cast<std::uint8_t>(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3));
    }
  return scannedCodes(grey, 2 * width, 2 * height);
}
