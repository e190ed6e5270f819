#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "console/cp437.h"
#include "console/keys.h"
#include "platform/clock_seed.h"

namespace {

// The page's key codes: a Unicode character, or this base plus a PC scan code for an extended key.
constexpr int extendedBase = 0x110000;

// What ended a wait of the page's.
enum Woken { byTime = 0, byKey = 1, byHiding = 2 };

// The page reads the runs as they lie in memory: three 32-bit numbers each.
static_assert(sizeof(CellRun) == 3 * sizeof(std::int32_t) && sizeof(int) == sizeof(std::int32_t));

// 0xAARRGGBB as the bytes R, G, B, A of the canvas.
constexpr std::uint32_t canvasPixel(Pixel p) {
  return (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
}

}  // namespace

// clang-format off
// Shows `count` runs of cells (row, column, cells: 0-based) of the whole picture at `pixels`.
EM_JS(void, lhDrawCells, (const void* pixels, const CellRun* runs, int count), {
  lhPage.draw(HEAPU8, pixels, HEAP32.subarray(runs >> 2, (runs >> 2) + count * 3));
});
// The cursor on its own above the canvas, blinking without the game (row and column 0-based;
// `colour` 0xRRGGBB; `phase` the seconds since its blink last began).
EM_JS(void, lhShowCursor, (int row, int column, int top, int bottom, int colour, double period,
                           double phase), {
  lhPage.showCursor(row, column, top, bottom, colour, period, phase);
});
EM_JS(void, lhHideCursor, (), { lhPage.hideCursor(); });
EM_JS(int, lhNextKey, (), { return lhPage.nextKey(); });
EM_JS(bool, lhMonochrome, (), { return lhPage.monochrome; });
EM_JS(void, lhSetPhase, (const char* screen, int length, int players), {
  lhPage.setPhase(UTF8ToString(screen, length), players);
});
EM_JS(void, lhEnded, (int status), { lhPage.ended(status); });
// Gives the browser its event loop back until `ms` have passed (infinite: no limit), a key comes
// or the page is hidden; says which.
EM_ASYNC_JS(int, lhWait, (double ms), { return await lhPage.wait(ms); });
EM_ASYNC_JS(void, lhWaitUntilShown, (), { await lhPage.shown(); });
// clang-format on

WebBackend::WebBackend(ToneSink& sound, std::function<PagePhase()> phase)
    : sound_(sound),
      phase_(std::move(phase)),
      monochrome_(lhMonochrome()),
      canvasPixels_(static_cast<std::size_t>(modeWidth * modeHeight)) {
  sound_.open();
}

void WebBackend::present(const ScreenCells& cells, CursorState cursor) {
  page_ = cells;
  cursor_ = cursor;
  draw();
  tellPhase();
}

void WebBackend::tellPhase() {
  PagePhase phase = phase_();
  if (phase == shownPhase_) return;
  shownPhase_ = phase;
  auto name = pageScreenNames[static_cast<std::size_t>(phase.screen)];
  lhSetPhase(name.data(), static_cast<int>(name.size()), phase.players);
}

// Copies the cells that changed into the canvas's pixels and sends just those cells, all at once.
// The cursor is not among them: the page blinks it above the canvas, so that its blink costs
// neither the game a wake nor the canvas a draw.
void WebBackend::draw() {
  showCursor();
  const auto& runs = image_.update(page_, CursorState{}, monochrome_, now());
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
  lhDrawCells(canvasPixels_.data(), runs.data(), static_cast<int>(runs.size()));
}

// Tells the page where the cursor stands and how it looks, when that changed.
void WebBackend::showCursor() {
  std::optional<ShownCursor> wanted;
  CursorLook look{};
  if (cursor_.visible) {
    auto index = static_cast<std::size_t>((cursor_.row - 1) * screenColumns + cursor_.column - 1);
    look = cursorLookOn(page_[index], monochrome_);
    wanted = ShownCursor{cursor_.row, cursor_.column, look.colour};
  }
  if (wanted == shownCursor_) return;
  shownCursor_ = wanted;
  if (!wanted) {
    lhHideCursor();
    return;
  }
  lhShowCursor(wanted->row - 1, wanted->column - 1, look.top, look.bottom,
               static_cast<int>(look.colour & 0xFFFFFF), look.blinkPeriod,
               std::fmod(now(), look.blinkPeriod));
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
  return clock_.now();
}

// Sleeps in the browser's event loop; wakes on the way for a blink phase, which is redrawn, and
// stands still while the page is hidden.
void WebBackend::waitUntil(double seconds) {
  if (!open_) return;
  for (;;) {
    double current = now();
    if (current >= seconds) return;
    double wake = std::min(seconds, image_.nextChange(current));
    double ms =
        std::isinf(wake) ? std::numeric_limits<double>::infinity() : (wake - current) * 1000;
    int woken = lhWait(ms);
    if (woken == byHiding) standStillWhileHidden();
    draw();
    if (woken != byTime || wake >= seconds) return;
  }
}

void WebBackend::standStillWhileHidden() {
  clock_.stop();
  sound_.hold();
  lhWaitUntilShown();
  sound_.resume(clock_.run());
}

std::uint32_t WebBackend::clockSeed() {
  return timeOfDaySeed();
}

void WebBackend::playTone(double start, double hz, double duration) {
  sound_.play(clock_.timePoint(start), hz, duration);
}

void WebBackend::close() {
  if (!open_) return;
  open_ = false;
  sound_.close();
}

void WebBackend::showEnd(int status) {
  lhEnded(status);
}
