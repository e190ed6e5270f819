#include "qr_scan.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

std::string scannedCodes(std::span<const std::uint8_t> grey, int width, int height) {
  auto path =
      std::filesystem::temp_directory_path() / ("phones-scan-" + std::to_string(getpid()) + ".pgm");
  {
    std::ofstream out(path, std::ios::binary);
    out << "P5\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(grey.data()),
              static_cast<std::streamsize>(grey.size()));
  }
  std::string text;
  std::string command = "zbarimg --quiet --raw " + path.string() + " 2>/dev/null";
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 256> buffer;
    for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
      text.append(buffer.data(), n);
    pclose(pipe);
  }
  std::filesystem::remove(path);
  return text;
}
