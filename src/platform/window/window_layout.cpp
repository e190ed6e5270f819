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

SideBySide pictureAndPanel(int windowWidth, int windowHeight, int panelColumns) {
  SideBySide placed{pictureArea(windowWidth, windowHeight), {}};
  Area& picture = placed.picture;
  int wanted = panelColumns * cellWidth * picture.width / modeWidth;
  int room = windowWidth - picture.width;
  if (wanted <= 0 || 2 * room < wanted) return placed;
  int width = std::min(wanted, room), height = picture.height * width / wanted;
  picture.x = (windowWidth - picture.width - width) / 2;
  placed.panel = {picture.x + picture.width, picture.y + (picture.height - height) / 2, width,
                  height};
  return placed;
}

Area firstWindowSize(int roomWidth, int roomHeight, bool withPanel) {
  // The picture's shape, or with the panel the shape of a wide screen.
  const int across = withPanel ? 16 : aspectWidth, down = withPanel ? 9 : aspectHeight;
  const int wantedWidth = twiceHeight * across / down;
  if (roomWidth >= wantedWidth && roomHeight >= twiceHeight)
    return {0, 0, wantedWidth, twiceHeight};
  int width = std::min(roomWidth, roomHeight * across / down);
  return {0, 0, width, width * down / across};
}

Prescale prescaleFor(Area picture) {
  Prescale prescale{roundedUpRatio(picture.width, modeWidth),
                    roundedUpRatio(picture.height, modeHeight)};
  prescale.whole =
      picture.width == prescale.across * modeWidth && picture.height == prescale.down * modeHeight;
  return prescale;
}
