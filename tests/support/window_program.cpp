#include "window_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <map>
#include <thread>

#include "console/cp437.h"
#include "platform/raster/raster.h"
#include "platform/side_panel.h"
#include "platform/window/window_layout.h"

namespace {

using Clock = std::chrono::steady_clock;
using GlyphShape = std::array<std::uint16_t, cellHeight>;  // nine bits a row, as drawn

GlyphShape shapeOf(std::uint8_t code) {
  GlyphShape shape{};
  std::vector<Pixel> cell(cellWidth * cellHeight);
  renderCell(static_cast<std::uint16_t>(code | 0x0F00), false, {}, false, cell.data(), cellWidth);
  for (int y = 0; y < cellHeight; ++y)
    for (int x = 0; x < cellWidth; ++x)
      if (cell[static_cast<std::size_t>(y * cellWidth + x)] == cgaPalette[15])
        shape[static_cast<std::size_t>(y)] |= static_cast<std::uint16_t>(1 << x);
  return shape;
}

// Every shape the font draws, and the first code that draws it.
const std::map<GlyphShape, std::uint8_t>& shapes() {
  static const std::map<GlyphShape, std::uint8_t> all = [] {
    std::map<GlyphShape, std::uint8_t> map;
    for (int code = 0; code < 256; ++code)
      map.emplace(shapeOf(static_cast<std::uint8_t>(code)), static_cast<std::uint8_t>(code));
    return map;
  }();
  return all;
}

int nearestColour(std::uint32_t rgb) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 16; ++i) {
    long distance = 0;
    for (int shift : {0, 8, 16}) {
      long d = static_cast<long>(rgb >> shift & 0xFF) - (cgaPalette[i] >> shift & 0xFF);
      distance += d * d;
    }
    if (bestDistance < 0 || distance < bestDistance) best = i, bestDistance = distance;
  }
  return best;
}

using CellColours = std::array<int, cellWidth * cellHeight>;  // palette numbers, row by row

// One cell from the palette numbers of its pixels. Where both colours can be the ink (▀ in white
// on blue is ▄ in blue on white), the lower code is the reading.
ShownCell readCell(const CellColours& colours) {
  int first = colours[0], second = -1;
  for (int c : colours)
    if (c != first && second < 0) second = c;
  if (second < 0) return {true, ' ', -1, first};
  ShownCell cell;
  for (int c : colours)
    if (c != first && c != second) return cell;  // three colours: no cell of the font
  for (int foreground : {first, second}) {
    GlyphShape shape{};
    for (int y = 0; y < cellHeight; ++y)
      for (int x = 0; x < cellWidth; ++x)
        if (colours[static_cast<std::size_t>(y * cellWidth + x)] == foreground)
          shape[static_cast<std::size_t>(y)] |= static_cast<std::uint16_t>(1 << x);
    auto found = shapes().find(shape);
    if (found != shapes().end() && (!cell.readable || found->second < cell.code))
      cell = {true, found->second, foreground, foreground == first ? second : first};
  }
  return cell;
}

std::size_t utf8Length(std::string_view text) {
  std::size_t length = 0;
  for (char c : text) length += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return length;
}

// Where the centre of a pixel of the mode lands in the window.
int acrossIn(const Area& area, int x) {
  return area.x + (2 * x + 1) * area.width / (2 * modeWidth);
}
int downIn(const Area& area, int y) {
  return area.y + (2 * y + 1) * area.height / (2 * modeHeight);
}

// Cell `index` of the picture at `area`; `picture` may be a part of the window from `origin`.
ShownCell cellIn(const Picture& picture, const Area& area, int index, int originX = 0,
                 int originY = 0) {
  int left = index % screenColumns * cellWidth, top = index / screenColumns * cellHeight;
  CellColours colours{};
  for (int y = 0; y < cellHeight; ++y)
    for (int x = 0; x < cellWidth; ++x)
      colours[static_cast<std::size_t>(y * cellWidth + x)] = nearestColour(
          picture.at(acrossIn(area, left + x) - originX, downIn(area, top + y) - originY));
  return readCell(colours);
}

Area pictureIn(int width, int height, bool withPanel) {
  return withPanel ? pictureAndPanel(width, height, sidePanelColumns).picture
                   : pictureArea(width, height);
}

}  // namespace

std::string ShownScreen::text(int row, int column, int length) const {
  std::string text;
  for (int i = 0; i < length && column + i <= 80; ++i) {
    const ShownCell& shown = cell(row, column + i);
    if (shown.readable)
      appendUtf8(text, cp437ToUnicode[shown.code == 0 ? ' ' : shown.code]);
    else
      text += '?';
  }
  return text;
}

ShownScreen readScreen(const Picture& picture, bool withPanel) {
  ShownScreen screen;
  Area area = pictureIn(picture.width, picture.height, withPanel);
  for (int i = 0; i < screenCellCount; ++i)
    screen.cells[static_cast<std::size_t>(i)] = cellIn(picture, area, i);
  return screen;
}

std::optional<ShownCell> WindowProgram::cellNow(int row, int column) const {
  if (!window_) return std::nullopt;
  if (windowWidth_ == 0) {
    auto place = display_.placeOf(window_);
    if (!place) return std::nullopt;
    windowWidth_ = place->width;
    windowHeight_ = place->height;
  }
  Area area = pictureIn(windowWidth_, windowHeight_, withPanel_);
  int index = (row - 1) * screenColumns + column - 1;
  int left = (column - 1) * cellWidth, top = (row - 1) * cellHeight;
  Area part{acrossIn(area, left), downIn(area, top), 0, 0};
  part.width = acrossIn(area, left + cellWidth - 1) - part.x + 1;
  part.height = downIn(area, top + cellHeight - 1) - part.y + 1;
  auto picture = display_.screenshot(window_, part);
  if (!picture) return std::nullopt;
  return cellIn(*picture, area, index, part.x, part.y);
}

ShownCell asShown(std::uint8_t code, int foreground, int background) {
  std::vector<Pixel> pixels(cellWidth * cellHeight);
  auto attribute = static_cast<std::uint16_t>((background & 7) << 4 | (foreground & 15));
  renderCell(static_cast<std::uint16_t>(attribute << 8 | code), false, {}, false, pixels.data(),
             cellWidth);
  CellColours colours{};
  for (std::size_t i = 0; i < pixels.size(); ++i) colours[i] = nearestColour(pixels[i] & 0xFFFFFF);
  return readCell(colours);
}

WindowProgram::WindowProgram(const VirtualDisplay& display, const WindowLaunch& launch)
    : display_(display), withPanel_(launch.withPanel) {
  std::map<std::string, std::string> variables{{"LANG", "C.UTF-8"}, {"SDL_AUDIODRIVER", "dummy"}};
  if (launch.withDisplay) variables["DISPLAY"] = display.name();
#ifdef __SANITIZE_ADDRESS__
  // The X libraries SDL loads keep allocations to the end and are unloaded before the leak check,
  // which then cannot say whose they are; the game's own code is leak-checked on the terminal.
  variables["ASAN_OPTIONS"] = "detect_leaks=0";
#endif
  for (const auto& entry : launch.environment) {
    auto equals = entry.find('=');
    variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  std::vector<std::string> environment;
  for (const auto& [name, value] : variables) environment.push_back(name + "=" + value);
  std::vector<char*> envp, argv{const_cast<char*>(LH_BINARY)};
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  for (const auto& argument : launch.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(errors[1], STDERR_FILENO);
    execve(LH_BINARY, argv.data(), envp.data());
    _exit(127);
  }
  ::close(errors[1]);
  errorPipe_ = errors[0];
}

WindowProgram::~WindowProgram() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (errorPipe_ >= 0) ::close(errorPipe_);
}

bool WindowProgram::waitForWindow(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    auto windows = display_.windowsNamed("Letterhutsels", pid_);
    if (!windows.empty()) {
      window_ = windows.front();
      return true;
    }
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
}

std::optional<ShownScreen> WindowProgram::screen() const {
  if (!window_) return std::nullopt;
  auto picture = display_.screenshot(window_);
  if (!picture) return std::nullopt;
  windowWidth_ = picture->width;
  windowHeight_ = picture->height;
  return readScreen(*picture, withPanel_);
}

bool WindowProgram::waitForTextAt(int row, int column, std::string_view text,
                                  std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  if (!window_ && !waitForWindow(timeout)) return false;
  int length = static_cast<int>(utf8Length(text));
  do {
    if (auto shown = screen()) {
      last_ = *shown;
      if (last_.text(row, column, length) == text) return true;
    } else {
      waitForWindow(0ms);  // the one found was made anew: find its successor
    }
    std::this_thread::sleep_for(20ms);
  } while (Clock::now() < deadline);
  return false;
}

std::string WindowProgram::lastScreenText() const {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += last_.text(row, 1, 80) + "\n";
  return text;
}

std::optional<int> WindowProgram::waitForExit(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!status_ && pid_ > 0) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
  std::array<char, 4096> buffer;
  for (ssize_t n; errorPipe_ >= 0 && (n = read(errorPipe_, buffer.data(), buffer.size())) > 0;)
    errors_.append(buffer.data(), static_cast<std::size_t>(n));
  return status_;
}
