#include "phones/qr_code.h"

#include <qrencode.h>

#include <memory>
#include <stdexcept>

#include "console/cp437.h"

namespace phones {

namespace {

// Two modules are the least the usual scanners need around the code on a dark screen.
constexpr int quietZone = 2;

}  // namespace

std::vector<std::string> qrHalfBlocks(const std::string& text) {
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
  if (!code) throw std::runtime_error("de QR-code voor " + text + " lukt niet");
  const int width = code->width;
  auto light = [&](int row, int column) {
    row -= quietZone, column -= quietZone;
    bool inside = row >= 0 && row < width && column >= 0 && column < width;
    return !inside || !(code->data[row * width + column] & 1);
  };
  const int side = width + 2 * quietZone;
  std::vector<std::string> rows;
  for (int row = 0; row < side; row += 2) {
    std::string line;
    for (int column = 0; column < side; ++column) {
      bool top = light(row, column), bottom = row + 1 >= side || light(row + 1, column);
      line += top && bottom ? "█"_cp437 : top ? "▀"_cp437 : bottom ? "▄"_cp437 : " "_cp437;
    }
    rows.push_back(line);
  }
  return rows;
}

}  // namespace phones
