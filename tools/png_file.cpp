#include "png_file.h"

#include <zlib.h>

#include <cstdio>
#include <string>

namespace {

void putChunk(std::FILE* file, const char* type, const std::string& data) {
  auto length = static_cast<std::uint32_t>(data.size());
  unsigned char header[8] = {
      static_cast<unsigned char>(length >> 24), static_cast<unsigned char>(length >> 16),
      static_cast<unsigned char>(length >> 8), static_cast<unsigned char>(length)};
  std::copy(type, type + 4, header + 4);
  uLong crc = crc32(0, header + 4, 4);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
  unsigned char trailer[4] = {
      static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
      static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
  std::fwrite(header, 1, 8, file);
  std::fwrite(data.data(), 1, data.size(), file);
  std::fwrite(trailer, 1, 4, file);
}

std::string bigEndian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

}  // namespace

bool writePng(const Picture& picture, const char* path) {
  std::string raw;
  for (int y = 0; y < picture.height; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < picture.width; ++x) {
      std::uint32_t rgb = picture.at(x, y);
      raw += {static_cast<char>(rgb >> 16), static_cast<char>(rgb >> 8), static_cast<char>(rgb)};
    }
  }
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9) != Z_OK)
    return false;
  packed.resize(size);
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  std::fwrite("\x89PNG\r\n\x1a\n", 1, 8, file);
  std::string header = bigEndian(static_cast<std::uint32_t>(picture.width)) +
                       bigEndian(static_cast<std::uint32_t>(picture.height)) +
                       std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  putChunk(file, "IHDR", header);
  putChunk(file, "IDAT", packed);
  putChunk(file, "IEND", "");
  return std::fclose(file) == 0;
}
