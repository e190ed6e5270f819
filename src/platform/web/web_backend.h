#pragma once
// The console in a web page: the raster's pixels on a canvas, keys from the page (keyboard and
// touch buttons), the console's clock, and waits that hand the browser back its event loop
// (Asyncify) until the time or a key comes. While the page is hidden the clock stands still, so
// that a game goes on where the player left it. The page itself (page/page.js) does the DOM's part.
#include <vector>

#include "console/backend.h"
#include "platform/pausable_clock.h"
#include "platform/raster/screen_image.h"

class WebBackend : public Backend {
 public:
  // Tones go to `sound`, opened at once and closed at the end.
  explicit WebBackend(ToneSink& sound);
  ~WebBackend() override { close(); }
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  bool hasColor() const override { return true; }
  void present(const ScreenCells& cells, CursorState cursor) override;
  void takeKeys(std::vector<std::string>& keys) override;
  double now() override;
  void waitUntil(double seconds) override;
  std::uint32_t clockSeed() override;
  void playTone(double start, double hz, double duration) override;
  void close() override;

 private:
  void draw();
  void standStillWhileHidden();

  PausableClock clock_;
  ToneSink& sound_;
  bool open_ = true;
  ScreenCells page_{};
  CursorState cursor_;
  ScreenImage image_;
  std::vector<std::uint32_t> canvasPixels_;  // RGBA bytes in memory order, as ImageData takes them
};
