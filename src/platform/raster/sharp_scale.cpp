#include "platform/raster/sharp_scale.h"

#include <algorithm>
#include <cmath>

namespace {

Pixel mix(Pixel a, Pixel b, unsigned weight) {
  if (weight == 0) return a;
  unsigned keep = 256 - weight;
  Pixel redBlue = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8 & 0xFF00FF;
  Pixel green = ((a & 0xFF00) * keep + (b & 0xFF00) * weight) >> 8 & 0xFF00;
  return 0xFF000000 | redBlue | green;
}

}  // namespace

SharpScale::SharpScale(int width, int height, int across, int down)
    : width_(width),
      across_(tapsFor(width, modeWidth, across)),
      down_(tapsFor(height, modeHeight, down)),
      rows_(static_cast<std::size_t>(modeHeight) * static_cast<std::size_t>(width)) {}

// Sampled as a graphics card samples a texture with linear filtering: at the middle of each
// pixel, between the two nearest texels of the enlarged mode.
std::vector<SharpScale::Tap> SharpScale::tapsFor(int size, int modeSize, int factor) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(size, 0)));
  int enlarged = modeSize * factor;
  for (int i = 0; i < size; ++i) {
    double at = std::clamp((i + 0.5) * enlarged / size - 0.5, 0.0, enlarged - 1.0);
    int texel = static_cast<int>(at);
    int next = std::min(texel + 1, enlarged - 1);
    Tap& tap = taps[static_cast<std::size_t>(i)];
    tap.first = texel / factor;
    tap.second = next / factor;
    if (tap.second != tap.first)
      tap.weight = static_cast<unsigned>(std::lround((at - texel) * 256));
  }
  return taps;
}

std::pair<int, int> SharpScale::reach(const std::vector<Tap>& taps, int from, int to) {
  auto first = std::partition_point(taps.begin(), taps.end(),
                                    [&](const Tap& tap) { return tap.second < from; });
  auto end =
      std::partition_point(first, taps.end(), [&](const Tap& tap) { return tap.first < to; });
  return {static_cast<int>(first - taps.begin()), static_cast<int>(end - taps.begin())};
}

PixelRect SharpScale::draw(const Pixel* mode, PixelRect part, Pixel* picture, int pitch) {
  auto [left, right] = reach(across_, part.x, part.x + part.width);
  auto [top, bottom] = reach(down_, part.y, part.y + part.height);
  for (int y = part.y; y < part.y + part.height; ++y) {
    const Pixel* from = mode + y * modeWidth;
    Pixel* row = &rows_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)];
    for (int x = left; x < right; ++x) {
      const Tap& tap = across_[static_cast<std::size_t>(x)];
      row[x] = mix(from[tap.first], from[tap.second], tap.weight);
    }
  }
  for (int y = top; y < bottom; ++y) {
    const Tap& tap = down_[static_cast<std::size_t>(y)];
    const Pixel* upper = &rows_[static_cast<std::size_t>(tap.first) * width_];
    const Pixel* lower = &rows_[static_cast<std::size_t>(tap.second) * width_];
    Pixel* out = picture + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int x = left; x < right; ++x) out[x] = mix(upper[x], lower[x], tap.weight);
  }
  return {left, top, right - left, bottom - top};
}
