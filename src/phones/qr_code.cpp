#include "phones/qr_code.h"

#include <dlfcn.h>
#include <qrencode.h>

#include <memory>
#include <stdexcept>

#include "console/cp437.h"

namespace phones {

namespace {

// Two modules are the least the usual scanners need around the code on a dark screen.
constexpr int quietZone = 2;

// libqrencode is opened when the first code is drawn, so that a game without phones maps none of
// it; kept to the process's end. Null where it is missing.
struct QrLibrary {
  decltype(&QRcode_encodeString) encodeString;
  decltype(&QRcode_free) free;
};

const QrLibrary* qrLibrary() {
  static const QrLibrary* loaded = []() -> const QrLibrary* {
    void* library = dlopen("libqrencode.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static QrLibrary functions{
        reinterpret_cast<decltype(&QRcode_encodeString)>(dlsym(library, "QRcode_encodeString")),
        reinterpret_cast<decltype(&QRcode_free)>(dlsym(library, "QRcode_free"))};
    return functions.encodeString && functions.free ? &functions : nullptr;
  }();
  return loaded;
}

}  // namespace

std::vector<std::string> qrHalfBlocks(const std::string& text) {
  const QrLibrary* qr = qrLibrary();
  if (!qr) throw std::runtime_error("de QR-code lukt niet: libqrencode.so.4 ontbreekt");
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      qr->encodeString(text.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), qr->free);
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
