#pragma once
// The real letterhutsels in a window on a virtual display, and its screen read back from the
// window's pixels cell by cell with the PC's font: what a player sees, as characters and colours.
#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "virtual_display.h"

using namespace std::chrono_literals;

// One cell as the window shows it. A cell of one colour reads as a blank on that colour (a full
// block and a blank look alike); a glyph that two codes share reads as the first of them, and one
// that reads both ways (▀ on white, ▄ on blue) as the lower code.
struct ShownCell {
  bool readable = false;  // two colours at most, in the shape of a glyph of the font
  std::uint8_t code = ' ';
  int foreground = -1;  // palette number 0-15; -1 for a cell of one colour
  int background = 0;

  bool operator==(const ShownCell&) const = default;
};

struct ShownScreen {
  std::array<ShownCell, 2000> cells{};

  const ShownCell& cell(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
  }
  // `length` cells from row, column (1-based) as UTF-8; an unreadable cell reads as "?".
  std::string text(int row, int column, int length) const;
};

// Reads the screen from a screenshot of the window: the picture at 4:3 in its middle (or beside
// the phones' panel), each of its 720x400 pixels taken at its centre as the nearest colour of
// the palette.
ShownScreen readScreen(const Picture& picture, bool withPanel = false);
// How `code` in these colours reads back from a window that shows it rightly.
ShownCell asShown(std::uint8_t code, int foreground, int background);

struct WindowLaunch {
  std::vector<std::string> arguments{"--window"};
  // More NAME=value. The program's environment holds only LANG, DISPLAY, SDL_AUDIODRIVER=dummy
  // and these; stdin and stdout are /dev/null.
  std::vector<std::string> environment{};
  bool withDisplay = true;  // false: no DISPLAY at all
  bool withPanel = false;   // the phones' panel stands beside the picture
};

class WindowProgram {
 public:
  static constexpr auto defaultTimeout = 5s;

  WindowProgram(const VirtualDisplay& display, const WindowLaunch& launch = {});
  ~WindowProgram();  // kills the program if it still runs
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;

  // Waits for the window titled "Letterhutsels"; false after the timeout.
  bool waitForWindow(std::chrono::milliseconds timeout = defaultTimeout);
  unsigned long window() const { return window_; }

  // What the window shows now; nullopt without a window.
  std::optional<ShownScreen> screen() const;
  // One cell as the window shows it now, read alone: quick enough to watch a key land. The
  // window's size is the one the last screen() found, or the window's own at the first call.
  std::optional<ShownCell> cellNow(int row, int column) const;
  // Waits until `text` stands at row, column; false after the timeout.
  bool waitForTextAt(int row, int column, std::string_view text,
                     std::chrono::milliseconds timeout = defaultTimeout);
  // The last screen read by a wait, for messages.
  const ShownScreen& lastScreen() const { return last_; }
  std::string lastScreenText() const;

  void pressKeys(const std::string& keys) const { display_.pressKeys(window_, keys); }
  void typeText(const std::string& text) const { display_.typeText(window_, text); }
  // One key at once, without a process in between; the window must have the keyboard already.
  bool pressKeyNow(const std::string& key) const { return display_.pressKeyNow(key); }
  bool closeWindow() const { return display_.closeWindow(window_); }
  std::optional<Area> place() const { return display_.placeOf(window_); }
  void resize(int width, int height) const { display_.resize(window_, width, height); }

  // Its exit status, 128 + the signal that killed it, or nullopt after the timeout.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = defaultTimeout);
  pid_t pid() const { return pid_; }
  // What it wrote on stderr, once it has ended.
  const std::string& errors() const { return errors_; }

 private:
  const VirtualDisplay& display_;
  pid_t pid_ = -1;
  int errorPipe_ = -1;
  unsigned long window_ = 0;
  bool withPanel_ = false;
  mutable int windowWidth_ = 0, windowHeight_ = 0;  // as the last screen() found it
  std::optional<int> status_;
  std::string errors_;
  ShownScreen last_;
};
