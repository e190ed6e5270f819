#pragma once
// The console in a window of its own through SDL2 video: the page as the VGA's text mode shows
// it, at 4:3 and sharp, keys from the keyboard in the PC's codes, the same speaker as the
// terminal's, and sleeping on events between changes so that a waiting game costs no CPU.
#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/backend.h"
#include "platform/pausable_clock.h"
#include "platform/platform_backend.h"
#include "platform/raster/screen_image.h"
#include "platform/side_panel.h"
#include "platform/window/window_view.h"

class WindowBackend : public PlatformBackend {
 public:
  // Tones go to `speaker`, opened with the window and closed with it.
  explicit WindowBackend(ToneSink& speaker);
  ~WindowBackend() override { close(); }
  WindowBackend(const WindowBackend&) = delete;
  WindowBackend& operator=(const WindowBackend&) = delete;

  // Opens the window. Shows nothing and returns why when it cannot: no graphical display or one
  // that cannot be reached, no video driver, a window that cannot be made or drawn. Until close,
  // what the libraries print on stderr goes nowhere.
  std::optional<std::string> open() override;

  // Lets any thread end a wait, as a key does (the phones' hub, when a key or a seat comes):
  // an event of the program's own. Until enabled there is none.
  void enableWake() override;
  void wake() override;

  // Shows `panel` beside the picture from now on, where the window is wider than 4:3; the two
  // stand centred together.
  void showSidePanel(const SidePanel& panel) override;

  // Told `true` when the game's clock comes to stand (the game cannot be seen or run) and `false`
  // when it runs again; on the game's thread.
  void onStandingStill(std::function<void(bool)> listener) override {
    clock_.onStanding(std::move(listener));
  }

  bool hasColor() const override { return !monochrome_; }
  void present(const ScreenCells& cells, CursorState cursor) override;
  void takeKeys(std::vector<std::string>& keys) override;
  double now() override;
  void waitUntil(double seconds) override;
  std::uint32_t clockSeed() override;
  void playTone(double start, double hz, double duration) override;
  void close() override;

 private:
  std::optional<std::string> openVideo();
  std::optional<std::string> makeWindow();
  void draw(bool whole = false);
  void handle(const SDL_Event& event);
  void handleWindowEvent(const SDL_WindowEvent& event);
  void handleKey(const SDL_KeyboardEvent& event);
  void resized();
  void toggleFullScreen();
  void setHidden(bool hidden);
  void keep(std::string key);

  ToneSink& speaker_;
  int savedStderr_ = -1;
  bool monochrome_ = false;
  bool videoUp_ = false;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<WindowView> view_;
  bool tooLarge_ = false;               // a size no screen has: the last picture stays
  std::optional<SDL_Rect> windowedAt_;  // where the window stood before it covered the screen

  ScreenImage image_;
  ScreenCells page_{};
  CursorState cursor_;
  bool pageSet_ = false;
  std::vector<std::string> pending_;  // keys that arrived, for takeKeys
  std::uint32_t wakeEvent_ = 0;       // the wake's event type, once enabled
  std::vector<Pixel> panelPixels_;    // the phones' panel, once there is one

  // Stands still while the window is hidden and while the process is stopped.
  PausableClock clock_;
  long continuationsSeen_ = 0;
};
