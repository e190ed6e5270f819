#include "platform/window/window_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

#include "platform/clock_seed.h"
#include "platform/window/window_keys.h"

namespace {

constexpr const char* title = "Letterhutsels";
constexpr int longestSleepMs = 1000;  // caps an endless wait: a missed wake-up costs no more
constexpr int titleBarRoom = 64;      // what the desktop's decorations may take of its height
constexpr int smallestWidth = 320, smallestHeight = 240;
constexpr int interrupted = 128 + 2;  // Ctrl-C ends the program as SIGINT does on a terminal

bool graphicalDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

std::string sdlError(const std::string& what) {
  std::string error = SDL_GetError();
  return error.empty() ? what : what + ": " + error;
}

SDL_Rect modeRect(const CellRun& run) {
  return {run.column * cellWidth, run.row * cellHeight, run.count * cellWidth, cellHeight};
}

void ignoreLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

WindowBackend::WindowBackend(ToneSink& speaker) : speaker_(speaker) {}

std::optional<std::string> WindowBackend::open() {
  if (!graphicalDisplay())
    return "er is geen grafisch scherm (DISPLAY en WAYLAND_DISPLAY zijn niet gezet); speel in "
           "een terminal met --terminal";
  const char* noColor = std::getenv("NO_COLOR");  // the common wish for no colours at all
  monochrome_ = noColor && *noColor;
  SDL_LogSetOutputFunction(ignoreLog, nullptr);
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // signals end the program as they always do
  SDL_SetHint(SDL_HINT_APP_NAME, title);
  // Video before the speaker's thread starts: SDL's start-up is not made for two threads at once.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return sdlError("het grafische scherm kan niet worden geopend");
  videoUp_ = true;
  if (auto why = makeWindow()) {
    close();
    return why;
  }
  SDL_StartTextInput();
  speaker_.open();
  return std::nullopt;
}

std::optional<std::string> WindowBackend::makeWindow() {
  SDL_Rect room{0, 0, 2 * modeWidth, 1080};
  SDL_GetDisplayUsableBounds(0, &room);
  Area size = firstWindowSize(room.w, room.h - titleBarRoom);
  window_ =
      SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       std::max(size.width, smallestWidth), std::max(size.height, smallestHeight),
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!window_) return sdlError("het venster kan niet worden gemaakt");
  SDL_SetWindowMinimumSize(window_, smallestWidth, smallestHeight);
  // A renderer may make the window anew (for OpenGL): hidden till then, so that no window comes
  // and goes.
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) return sdlError("het venster kan niet worden getekend");
  if (!makeTextures()) return sdlError("het venster kan niet worden getekend");
  SDL_ShowWindow(window_);
  show();  // black until the first page
  return std::nullopt;
}

bool WindowBackend::makeTextures() {
  if (mode_) SDL_DestroyTexture(mode_);
  mode_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                            modeWidth, modeHeight);
  if (!mode_) return false;
  SDL_SetTextureScaleMode(mode_, SDL_ScaleModeNearest);
  image_.invalidate();
  relayout();
  return true;
}

// A new window size: the picture's place, and the enlarged copy at its new size.
void WindowBackend::relayout() {
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  picture_ = pictureArea(width, height);
  Prescale prescale = prescaleFor(picture_);
  if (enlarged_ && prescale.across == prescale_.across && prescale.down == prescale_.down) return;
  prescale_ = prescale;
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  enlarged_ = nullptr;
  enlargedValid_ = false;
  if (prescale_.whole) return;
  enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                modeWidth * prescale_.across, modeHeight * prescale_.down);
  if (enlarged_)
    SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
  else
    prescale_.whole = true;  // a renderer without targets: nearest neighbour alone
}

void WindowBackend::close() {
  if (!videoUp_) return;
  speaker_.close();
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  if (mode_) SDL_DestroyTexture(mode_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  enlarged_ = mode_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  // Video alone: the speaker's keeper may still be letting the audio go, and SDL_Quit would
  // close the same device beside it and wait for ever on its thread.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoUp_ = false;
}

void WindowBackend::present(const ScreenCells& cells, CursorState cursor) {
  page_ = cells;
  cursor_ = cursor;
  pageSet_ = true;
  if (renderer_) draw();
}

// Redraws the cells whose look changed, uploads only those, and shows the window.
void WindowBackend::draw() {
  if (!pageSet_) return;
  const auto& runs = image_.update(page_, cursor_, monochrome_, now());
  if (runs.empty()) return;
  const auto& pixels = image_.pixels();
  for (const CellRun& run : runs) {
    SDL_Rect rect = modeRect(run);
    SDL_UpdateTexture(mode_, &rect, &pixels[cellOffset(run.row * screenColumns + run.column)],
                      modeWidth * static_cast<int>(sizeof(Pixel)));
  }
  enlarge(runs);
  show();
}

// Brings the enlarged copy up to date: the changed cells, or all of it when it was lost.
void WindowBackend::enlarge(const std::vector<CellRun>& runs) {
  if (prescale_.whole) return;
  SDL_SetRenderTarget(renderer_, enlarged_);
  if (!enlargedValid_) {
    SDL_RenderCopy(renderer_, mode_, nullptr, nullptr);
  } else {
    for (const CellRun& run : runs) {
      SDL_Rect from = modeRect(run);
      SDL_Rect to{from.x * prescale_.across, from.y * prescale_.down, from.w * prescale_.across,
                  from.h * prescale_.down};
      SDL_RenderCopy(renderer_, mode_, &from, &to);
    }
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  enlargedValid_ = true;
}

void WindowBackend::show() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (pageSet_) {
    if (!prescale_.whole && !enlargedValid_) enlarge({});
    SDL_Rect area{picture_.x, picture_.y, picture_.width, picture_.height};
    SDL_RenderCopy(renderer_, prescale_.whole ? mode_ : enlarged_, nullptr, &area);
  }
  SDL_RenderPresent(renderer_);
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
      enlargedValid_ = false;
      show();
      break;
    case SDL_RENDER_DEVICE_RESET:
      enlarged_ = nullptr;  // gone with the device
      mode_ = nullptr;
      if (!makeTextures()) throw ProgramEnd{1};
      draw();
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
      relayout();
      show();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      show();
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

void WindowBackend::toggleFullScreen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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
void WindowBackend::keep(std::string key) {
  if (pending_.size() < typeAheadSize) pending_.push_back(std::move(key));
}

void WindowBackend::takeKeys(std::vector<std::string>& keys) {
  if (!renderer_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
  for (auto& key : pending_) keys.push_back(std::move(key));
  pending_.clear();
}

// Sleeps on the window's events until `seconds`, or until the next blink phase changes what is
// shown; a key, a close or a blink ends the wait.
void WindowBackend::waitUntil(double seconds) {
  if (!renderer_ || !pending_.empty()) return;
  double from = now();
  double wake = clock_.standing() ? seconds : std::min(seconds, image_.nextChange(from));
  double remainingMs = (wake - from) * 1000;
  if (!(remainingMs > 0)) {
    draw();
    return;
  }
  int timeout =
      remainingMs >= longestSleepMs ? longestSleepMs : static_cast<int>(std::ceil(remainingMs));
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, timeout)) {
    handle(event);
    while (SDL_PollEvent(&event)) handle(event);
  }
  draw();
}

double WindowBackend::now() {
  return clock_.now();
}

std::uint32_t WindowBackend::clockSeed() {
  return timeOfDaySeed();
}

void WindowBackend::playTone(double start, double hz, double duration) {
  speaker_.play(clock_.timePoint(start), hz, duration);
}
