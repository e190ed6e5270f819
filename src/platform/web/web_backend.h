#pragma once
// The console in a web page: the raster's pixels on a canvas, keys from the page (keyboard and
// touch buttons), the console's clock, and waits that hand the browser back its event loop
// (Asyncify) until the time or a key comes. While the page is hidden the clock stands still, so
// that a game goes on where the player left it. The page itself (page/page.js) does the DOM's part.
#include <functional>
#include <optional>
#include <vector>

#include "console/backend.h"
#include "platform/pausable_clock.h"
#include "platform/raster/screen_image.h"
#include "platform/web/page_phase.h"

class WebBackend : public Backend {
 public:
  // Tones go to `sound`, opened at once and closed at the end; `phase` tells the screen at hand
  // whenever the page is shown.
  WebBackend(ToneSink& sound, std::function<PagePhase()> phase);
  ~WebBackend() override { close(); }
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  // The page's choice (its switch, or the system's wish for more contrast) at the start.
  bool hasColor() const override { return !monochrome_; }
  void present(const ScreenCells& cells, CursorState cursor) override;
  void takeKeys(std::vector<std::string>& keys) override;
  double now() override;
  void waitUntil(double seconds) override;
  std::uint32_t clockSeed() override;
  void playTone(double start, double hz, double duration) override;
  void close() override;

  // The program has ended with `status`: the page offers to start again, and says what went
  // wrong when the status is not 0.
  void showEnd(int status);

 private:
  void draw();
  void showCursor();
  void tellPhase();
  void standStillWhileHidden();

  PausableClock clock_;
  ToneSink& sound_;
  std::function<PagePhase()> phase_;
  std::optional<PagePhase> shownPhase_;  // what the page was last told
  bool monochrome_;
  bool open_ = true;
  ScreenCells page_{};
  CursorState cursor_;
  struct ShownCursor {
    int row, column;
    Pixel colour;
    bool operator==(const ShownCursor&) const = default;
  };
  std::optional<ShownCursor> shownCursor_;  // what the page was last told of the cursor
  ScreenImage image_;
  std::vector<std::uint32_t> canvasPixels_;  // RGBA bytes in memory order, as ImageData takes them
};
