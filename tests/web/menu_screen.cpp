// Prints the title screen with the main menu as the program draws it on the virtual console: 2000
// cells (character | attribute << 8) as a JSON array, what the browser tests expect on the canvas.
// With --monochrome, the menu of the monochrome display as the raster draws it for the window too:
// for each blink phase a line of 720 x 400 hex digits, the palette index of each pixel.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "platform/raster/raster.h"
#include "platform/virtual/virtual_backend.h"
#include "shell/start_up.h"

namespace {

void printPixels(double seconds) {
  std::vector<Pixel> pixels(modeWidth * modeHeight);
  renderText(console.cells(), CursorState{}, true, seconds,
             std::span<Pixel, modeWidth * modeHeight>(pixels));
  for (Pixel p : pixels) {
    auto index = std::find(cgaPalette.begin(), cgaPalette.end(), p) - cgaPalette.begin();
    std::printf("%lx", static_cast<long>(index));
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  bool monochrome = argc > 1 && std::strcmp(argv[1], "--monochrome") == 0;
  VirtualBackend backend(!monochrome);
  console.attach(backend);
  try {
    startUp();  // until the menu waits for a key that the script never gives
  } catch (const ScriptEnd&) {
  }
  if (monochrome) {
    printPixels(0);
    printPixels(nextCharacterBlink(0) + 1e-3);
    return 0;
  }
  const char* separator = "[";
  for (auto cell : console.cells()) {
    std::printf("%s%u", separator, static_cast<unsigned>(cell));
    separator = ",";
  }
  std::printf("]\n");
  return 0;
}
