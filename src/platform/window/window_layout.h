#pragma once
// Where the picture stands in the window: the 720x400 mode at the 4:3 of the monitors of its time
// (as 720x540), as large as the window allows and centred, with black around; and the size the
// window opens at.
#include "platform/raster/raster.h"

inline constexpr int aspectWidth = 4, aspectHeight = 3;

struct Area {
  int x = 0, y = 0, width = 0, height = 0;

  bool operator==(const Area&) const = default;
};

// The largest 4:3 area in a window of this size, centred.
Area pictureArea(int windowWidth, int windowHeight);

// The picture and the phones' panel of `panelColumns` x 25 cells beside it, the two centred
// together: the picture as large as pictureArea makes it, and the panel at the picture's scale
// or smaller where the window has less room. No panel (an empty area) where the room beside the
// picture is less than half of what the panel takes at that scale: the picture stands as
// pictureArea places it.
struct SideBySide {
  Area picture, panel;
};
SideBySide pictureAndPanel(int windowWidth, int windowHeight, int panelColumns);

// The window's first size on a desktop with this much room: twice the mode (1440x1080) where it
// fits, otherwise the largest 4:3 that fits. With the phones' panel beside the picture, 16:9 in
// the same way (1920x1080), so that a latecomer finds the code during a game.
Area firstWindowSize(int roomWidth, int roomHeight, bool withPanel = false);

// Sharp scaling where the scale is not whole: the mode is first enlarged by whole pixels to this
// many times its size in each direction (the scale rounded up), then smoothed down to the area,
// so that every pixel stays sharp and only the edges between pixels are blended.
struct Prescale {
  int across = 1, down = 1;
  bool whole = true;  // the area is a whole multiple: one nearest-neighbour step is enough
};
Prescale prescaleFor(Area picture);
