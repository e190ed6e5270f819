#include "platform/window/window_layout.h"

#include <algorithm>

namespace {

constexpr int twiceWidth = 2 * modeWidth;                             // 1440
constexpr int twiceHeight = twiceWidth * aspectHeight / aspectWidth;  // 1080

int roundedUpRatio(int size, int mode) {
  return std::max(1, (size + mode - 1) / mode);
}

}  // namespace

Area pictureArea(int windowWidth, int windowHeight) {
  int width = std::min(windowWidth, windowHeight * aspectWidth / aspectHeight);
  int height = std::min(windowHeight, width * aspectHeight / aspectWidth);
  width = std::max(width, 0);
  height = std::max(height, 0);
  return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

Area firstWindowSize(int roomWidth, int roomHeight) {
  if (roomWidth >= twiceWidth && roomHeight >= twiceHeight) return {0, 0, twiceWidth, twiceHeight};
  Area fit = pictureArea(roomWidth, roomHeight);
  return {0, 0, fit.width, fit.height};
}

Prescale prescaleFor(Area picture) {
  Prescale prescale{roundedUpRatio(picture.width, modeWidth),
                    roundedUpRatio(picture.height, modeHeight)};
  prescale.whole =
      picture.width == prescale.across * modeWidth && picture.height == prescale.down * modeHeight;
  return prescale;
}
