#pragma once
// The mode's picture at any size, sharp: as if enlarged by whole pixels (nearest neighbour) to
// `factor` times its size, then smoothed down to the size (bilinear), so that every pixel of the
// mode keeps its own colour in its middle and only the edges between pixels are blended. What a
// graphics card makes of the window's two textures, drawn here on the processor a rectangle at a
// time, so that a changed cell costs its own pixels and no more.
#include <vector>

#include "platform/raster/raster.h"

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;

  bool operator==(const PixelRect&) const = default;
};

class SharpScale {
 public:
  // A picture `width` x `height` pixels, from the mode enlarged `across` x `down` times.
  SharpScale(int width, int height, int across, int down);

  // Draws the pixels of the picture that show `part` of `mode` (modeWidth x modeHeight pixels;
  // `part` in them) into `picture`, the picture's top left pixel in an image `pitch` pixels
  // wide. Returns the rectangle of the picture drawn: pixels at its edges blend with the
  // neighbours of `part`, which must be drawn already.
  PixelRect draw(const Pixel* mode, PixelRect part, Pixel* picture, int pitch);

 private:
  // Where a pixel of the picture takes its colour in one direction: between two pixels of the
  // mode (the same one, mostly), `weight` 256ths of the way to the second.
  struct Tap {
    int first = 0, second = 0;
    unsigned weight = 0;
  };
  static std::vector<Tap> tapsFor(int size, int modeSize, int factor);
  // The first and one past the last pixel whose taps reach into [from, to) of the mode.
  static std::pair<int, int> reach(const std::vector<Tap>& taps, int from, int to);

  int width_;
  std::vector<Tap> across_, down_;
  std::vector<Pixel> rows_;  // each row of the mode, already scaled across: modeHeight x width
};
