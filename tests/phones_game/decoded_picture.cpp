#include "decoded_picture.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/raster/raster.h"

namespace {

// Grey, twice the size: every module a few pixels on each side.
std::filesystem::path writePicture(const std::vector<Pixel>& pixels, int width, int height) {
  auto path = std::filesystem::temp_directory_path() /
              ("phones-cells-" + std::to_string(getpid()) + ".pgm");
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << 2 * width << " " << 2 * height << "\n255\n";
  for (int y = 0; y < 2 * height; ++y)
    for (int x = 0; x < 2 * width; ++x) {
      Pixel p = pixels[static_cast<std::size_t>((y / 2) * width + x / 2)];
      out.put(static_cast<char>(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3));
    }
  return path;
}

}  // namespace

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
  auto picture = writePicture(pixels, width, height);
  std::string text;
  std::string command = "zbarimg --quiet --raw " + picture.string() + " 2>/dev/null";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 256> buffer;
    for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
      text.append(buffer.data(), n);
    pclose(pipe);
  }
  std::filesystem::remove(picture);
  return text;
}
