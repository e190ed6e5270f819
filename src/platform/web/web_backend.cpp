#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "console/cp437.h"
#include "console/keys.h"

namespace {

// The page's key codes: a Unicode character, or this base plus a PC scan code for an extended key.
constexpr int extendedBase = 0x110000;

// 0xAARRGGBB as the bytes R, G, B, A of the canvas.
constexpr std::uint32_t canvasPixel(Pixel p) {
  return (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
}

}  // namespace

// clang-format off
EM_JS(void, lhDrawPixels, (const void* pixels, int width, int height, int top, int rows), {
  lhPage.draw(HEAPU8, pixels, width, height, top, rows);
});
EM_JS(int, lhNextKey, (), { return lhPage.nextKey(); });
EM_JS(void, lhEnded, (), { lhPage.ended(); });
// Gives the browser its event loop back until `ms` have passed (infinite: no limit) or a key comes;
// true when a key came.
EM_ASYNC_JS(int, lhWait, (double ms), { return await lhPage.wait(ms); });
// clang-format on

WebBackend::WebBackend(ToneSink& sound)
    : origin_(MonotonicClock::now()),
      sound_(sound),
      canvasPixels_(static_cast<std::size_t>(modeWidth * modeHeight)) {
  sound_.open();
}

void WebBackend::present(const ScreenCells& cells, CursorState cursor) {
  page_ = cells;
  cursor_ = cursor;
  draw();
}

// Copies the cells that changed into the canvas's pixels and sends the rows they span.
void WebBackend::draw() {
  const auto& runs = image_.update(page_, cursor_, false, now());
  if (runs.empty()) return;
  const auto& pixels = image_.pixels();
  for (const auto& run : runs) {
    for (int y = 0; y < cellHeight; ++y) {
      auto first =
          static_cast<std::size_t>((run.row * cellHeight + y) * modeWidth + run.column * cellWidth);
      auto count = static_cast<std::size_t>(run.count * cellWidth);
      std::transform(pixels.begin() + static_cast<std::ptrdiff_t>(first),
                     pixels.begin() + static_cast<std::ptrdiff_t>(first + count),
                     canvasPixels_.begin() + static_cast<std::ptrdiff_t>(first), canvasPixel);
    }
  }
  int top = runs.front().row * cellHeight;
  int bottom = (runs.back().row + 1) * cellHeight;
  lhDrawPixels(canvasPixels_.data(), modeWidth, modeHeight, top, bottom - top);
}

void WebBackend::takeKeys(std::vector<std::string>& keys) {
  for (int code = lhNextKey(); code >= 0; code = lhNextKey()) {
    if (keys.size() >= typeAheadSize) continue;  // the PC's buffer would have lost it too
    if (code >= extendedBase) {
      keys.push_back(extendedKey(static_cast<unsigned char>(code - extendedBase)));
    } else if (int cp437 = unicodeToCp437(static_cast<char32_t>(code)); cp437 >= 0) {
      keys.emplace_back(1, static_cast<char>(cp437));
    }
  }
}

double WebBackend::now() {
  return std::chrono::duration<double>(MonotonicClock::now() - origin_).count();
}

// Sleeps in the browser's event loop; wakes on the way for a blink phase, which is redrawn.
void WebBackend::waitUntil(double seconds) {
  if (!open_) return;
  for (;;) {
    double current = now();
    if (current >= seconds) return;
    double wake = std::min(seconds, image_.nextChange(current));
    double ms =
        std::isinf(wake) ? std::numeric_limits<double>::infinity() : (wake - current) * 1000;
    bool keyCame = lhWait(ms) != 0;
    draw();
    if (keyCame || wake >= seconds) return;
  }
}

// The microseconds of the time of day: the browser's clock is coarse, but seeds still differ.
std::uint32_t WebBackend::clockSeed() {
  auto time = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(time / std::chrono::microseconds(1));
}

void WebBackend::playTone(double start, double hz, double duration) {
  auto offset =
      std::chrono::duration_cast<MonotonicClock::duration>(std::chrono::duration<double>(start));
  sound_.play(origin_ + offset, hz, duration);
}

void WebBackend::close() {
  if (!open_) return;
  open_ = false;
  sound_.close();
  lhEnded();
}
