#include "platform/window/window_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/clock_seed.h"
#include "platform/standard_streams.h"
#include "platform/window/continuations.h"
#include "platform/window/drawing_choice.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_layout.h"
#include "platform/window/x11_display.h"

namespace {

constexpr const char* title = "Letterhutsels";
constexpr int longestSleepMs = 1000;  // caps an endless wait: a missed wake-up costs no more
// A stop from outside is seen once the process runs again, and counted from the last look at the
// clock before it; where the time matters, waits in slices of a tick keep that within a tick.
constexpr int timedSleepMs = 55;
constexpr int titleBarRoom = 64;  // what the desktop's decorations may take of its height
constexpr int smallestWidth = 320, smallestHeight = 240;
// Beyond any screen there is (8K is 7680 wide): a window made larger keeps its last picture, and
// no library is asked for pixels at that size.
constexpr int largestSide = 8192;
constexpr int interrupted = 128 + 2;  // Ctrl-C ends the program as SIGINT does on a terminal

// The video drivers that show a window on a display a variable names. SDL would otherwise fall
// back to drawing off the screen, where nobody sees the window and the program waits for ever;
// that one, and the others, only when the user names them in SDL_VIDEODRIVER.
struct DisplayDriver {
  std::string_view driver;
  const char* variable;
};
constexpr DisplayDriver displayDrivers[] = {{"x11", "DISPLAY"}, {"wayland", "WAYLAND_DISPLAY"}};

const char* setByUser(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// The drivers of the displays that are set, in SDL's order ("x11,wayland"), and what set them
// ("DISPLAY=:0").
struct DisplaysSet {
  std::string drivers, named;
};

DisplaysSet displaysSet() {
  DisplaysSet set;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
    for (const auto& [driver, variable] : displayDrivers)
      if (const char* display = setByUser(variable); display && driver == SDL_GetVideoDriver(i)) {
        set.drivers += (set.drivers.empty() ? "" : ",") + std::string(driver);
        set.named += (set.named.empty() ? "" : ", ") + std::string(variable) + "=" + display;
      }
  return set;
}

std::string sdlError(const std::string& what) {
  std::string error = SDL_GetError();
  return error.empty() ? what : what + ": " + error;
}

void ignoreLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

WindowBackend::WindowBackend(ToneSink& speaker) : speaker_(speaker) {}

std::optional<std::string> WindowBackend::open() {
  const char* noColor = std::getenv("NO_COLOR");  // the common wish for no colours at all
  monochrome_ = noColor && *noColor;
  // Before anything that may make a library talk; silent or not, the window goes on.
  savedStderr_ = silenceStderr();
  if (auto why = openVideo()) {
    close();
    restoreStderr(savedStderr_);
    return why;
  }
  watchContinuations();
  SDL_StartTextInput();
  speaker_.open();
  return std::nullopt;
}

std::optional<std::string> WindowBackend::openVideo() {
  DisplaysSet displays = displaysSet();
  if (const char* asked = setByUser(SDL_HINT_VIDEODRIVER))
    displays.named = std::string("SDL_VIDEODRIVER=") + asked;
  else if (displays.drivers.empty())
    return "er is geen grafisch scherm (DISPLAY en WAYLAND_DISPLAY zijn niet gezet); speel in "
           "een terminal met --terminal";
  else
    SDL_SetHint(SDL_HINT_VIDEODRIVER, displays.drivers.c_str());
  SDL_LogSetOutputFunction(ignoreLog, nullptr);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // signals end the program as they always do
  SDL_SetHint(SDL_HINT_APP_NAME, title);
  watchErrors();
  // Video before the speaker's thread starts: SDL's start-up is not made for two threads at once.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return sdlError("het grafische scherm (" + displays.named + ") kan niet worden geopend");
  videoUp_ = true;
  endOnLostConnection(savedStderr_ >= 0 ? savedStderr_ : STDERR_FILENO);
  return makeWindow();
}

std::optional<std::string> WindowBackend::makeWindow() {
  SDL_Rect room{0, 0, 2 * modeWidth, 1080};
  SDL_GetDisplayUsableBounds(0, &room);
  Area size = firstWindowSize(room.w, room.h - titleBarRoom, !panelPixels_.empty());
  window_ =
      SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       std::max(size.width, smallestWidth), std::max(size.height, smallestHeight),
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!window_) return sdlError("het venster kan niet worden gemaakt");
  SDL_SetWindowMinimumSize(window_, smallestWidth, smallestHeight);
  // A renderer may make the window anew (for OpenGL): hidden till then, so that no window comes
  // and goes.
  view_ = makeView(window_);
  if (!view_) return sdlError("het venster kan niet worden getekend");
  if (!panelPixels_.empty()) view_->showPanel(panelPixels_);
  SDL_ShowWindow(window_);
  draw(true);  // black until the first page
  return std::nullopt;
}

void WindowBackend::close() {
  if (!videoUp_) return;
  speaker_.close();
  forgiveErrors();
  view_.reset();
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  // Video alone: the speaker's keeper may still be letting the audio go, and SDL_Quit would
  // close the same device beside it and wait for ever on its thread.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoUp_ = false;
  stopWatchingContinuations();
  restoreStderr(savedStderr_);
}

void WindowBackend::present(const ScreenCells& cells, CursorState cursor) {
  page_ = cells;
  cursor_ = cursor;
  pageSet_ = true;
  draw();
}

// Redraws the cells whose look changed and shows those; `whole`: shows all of the window again.
void WindowBackend::draw(bool whole) {
  if (!view_ || tooLarge_) return;
  static const std::vector<CellRun> none;
  const auto& changed = pageSet_ ? image_.update(page_, cursor_, monochrome_, now()) : none;
  if (whole || !changed.empty()) view_->show(pageSet_ ? image_.pixels().data() : nullptr, changed);
}

void WindowBackend::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramEnd{0};
    case SDL_WINDOWEVENT:
      handleWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
      handleKey(event.key);
      break;
    case SDL_TEXTINPUT:
      for (auto& key : keysOfText(event.text.text, SDL_GetModState())) keep(std::move(key));
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      if (!view_->handle(event)) throw ProgramEnd{1};
      draw(true);
      break;
    default:
      break;
  }
}

void WindowBackend::handleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      throw ProgramEnd{0};
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      resized();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      view_->expose();
      draw(true);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      setHidden(true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
      setHidden(false);
      break;
    default:
      break;
  }
}

void WindowBackend::resized() {
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  tooLarge_ = width > largestSide || height > largestSide;
  view_->relayout();
  draw(true);
}

void WindowBackend::handleKey(const SDL_KeyboardEvent& event) {
  const SDL_Keysym& key = event.keysym;
  bool alt = key.mod & KMOD_ALT, ctrl = key.mod & KMOD_CTRL;
  if (key.sym == SDLK_F11 || (alt && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER))) {
    if (!event.repeat) toggleFullScreen();
    return;
  }
  if (ctrl && key.sym == SDLK_c) throw ProgramEnd{interrupted};
  if (auto pcKey = keyOfKeyDown(key)) keep(std::move(*pcKey));
}

// A window manager makes a window cover the screen when asked; on an X server without one (a
// kiosk) nobody would, and the window covers the screen by its own place and size.
void WindowBackend::toggleFullScreen() {
  bool full = windowedAt_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (windowedAt_) {
    SDL_SetWindowSize(window_, windowedAt_->w, windowedAt_->h);
    SDL_SetWindowPosition(window_, windowedAt_->x, windowedAt_->y);
    windowedAt_.reset();
  } else if (full || windowManaged(window_)) {
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    SDL_Rect at, screen;
    SDL_GetWindowPosition(window_, &at.x, &at.y);
    SDL_GetWindowSize(window_, &at.w, &at.h);
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) != 0) return;
    windowedAt_ = at;
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
  }
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);  // no pointer over the full screen
}

// The tones stand still with the clock, and sound as much later.
void WindowBackend::setHidden(bool hidden) {
  if (hidden == clock_.standing()) return;
  if (hidden) {
    clock_.stop();
    speaker_.hold();
  } else {
    speaker_.resume(clock_.run());
  }
}

// Keys beyond the keyboard buffer are lost, as on the PC.
void WindowBackend::showSidePanel(const SidePanel& panel) {
  constexpr int width = sidePanelColumns * cellWidth;
  panelPixels_.resize(static_cast<std::size_t>(width * modeHeight));
  for (std::size_t i = 0; i < panel.size(); ++i) {
    int row = static_cast<int>(i) / sidePanelColumns,
        column = static_cast<int>(i) % sidePanelColumns;
    renderCell(
        panel[i], monochrome_, {}, false,
        &panelPixels_[static_cast<std::size_t>(row * cellHeight * width + column * cellWidth)],
        width);
  }
  if (!view_) return;
  view_->showPanel(panelPixels_);
  draw(true);
}

void WindowBackend::enableWake() {
  if (wakeEvent_ == 0) wakeEvent_ = SDL_RegisterEvents(1);
}

// SDL_PushEvent may be called from any thread; the event itself does nothing but end the wait.
void WindowBackend::wake() {
  if (wakeEvent_ == 0 || wakeEvent_ == static_cast<std::uint32_t>(-1)) return;
  SDL_Event event{};
  event.type = wakeEvent_;
  SDL_PushEvent(&event);
}

void WindowBackend::keep(std::string key) {
  if (pending_.size() < typeAheadSize) pending_.push_back(std::move(key));
}

void WindowBackend::takeKeys(std::vector<std::string>& keys) {
  if (!view_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
  for (auto& key : pending_) keys.push_back(std::move(key));
  pending_.clear();
}

// Sleeps on the window's events until `seconds`, or until the next blink phase changes what is
// shown; a key, a close or a blink ends the wait.
void WindowBackend::waitUntil(double seconds) {
  if (!view_ || !pending_.empty()) return;
  double from = now();
  double wake = clock_.standing() ? seconds : std::min(seconds, image_.nextChange(from));
  double remainingMs = (wake - from) * 1000;
  if (!(remainingMs > 0)) {
    draw();
    return;
  }
  int longest = std::isfinite(wake) && !clock_.standing() ? timedSleepMs : longestSleepMs;
  int timeout = remainingMs >= longest ? longest : static_cast<int>(std::ceil(remainingMs));
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeout)) {
    handle(event);
    while (SDL_PollEvent(&event)) handle(event);
  }
  draw();
}

// A stop is seen once the process runs again, before the clock is read: the clock stands still
// from its last look before the stop, and the tones wait as long.
double WindowBackend::now() {
  if (long count = continuationCount(); count != continuationsSeen_) {
    continuationsSeen_ = count;
    if (!clock_.standing()) {
      clock_.stopAtLastLook();
      speaker_.hold();
      speaker_.resume(clock_.run());
    }
  }
  return clock_.now();
}

std::uint32_t WindowBackend::clockSeed() {
  return timeOfDaySeed();
}

void WindowBackend::playTone(double start, double hz, double duration) {
  speaker_.play(clock_.timePoint(start), hz, duration);
}
