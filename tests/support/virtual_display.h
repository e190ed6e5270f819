#pragma once
// An X server of its own for a test (Xvfb on a free display number, ended by its process id), and
// what a player does on it: look at a window, type (xdotool), close a window.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/window_layout.h"

struct _XDisplay;  // Xlib's Display

// A screenshot: 0xRRGGBB pixels, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

class VirtualDisplay {
 public:
  // Starts Xvfb with one screen of this size; name() is empty when it could not start.
  explicit VirtualDisplay(int width = 1280, int height = 1024);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }

  // The windows with this title, of the process `of` if given, as X window ids.
  std::vector<unsigned long> windowsNamed(const std::string& title,
                                          std::optional<pid_t> of = {}) const;
  // What a window shows, all of it or `part` (in the window's pixels); nullopt when it cannot be
  // taken.
  std::optional<Picture> screenshot(unsigned long window, std::optional<Area> part = {}) const;
  // Gives the window the keyboard, then types with xdotool: `keys` are key names ("Escape",
  // "Return", "1"), `text` is typed character by character.
  void pressKeys(unsigned long window, const std::string& keys) const;
  void typeText(unsigned long window, const std::string& text) const;
  // Presses and releases one key (an X key name: "A", "BackSpace") at once, in this process, for
  // the window that has the keyboard; false when the key has no code.
  bool pressKeyNow(const std::string& key) const;
  // Asks the window to close, as its close button does (WM_DELETE_WINDOW).
  bool closeWindow(unsigned long window) const;
  // Where the window stands and how large it is (its position in the root window); nullopt when
  // it is gone.
  std::optional<Area> placeOf(unsigned long window) const;
  // Makes the window this size, as a window manager or a resize would.
  void resize(unsigned long window, int width, int height) const;

 private:
  std::string run(const std::string& command) const;
  _XDisplay* connection() const;

  pid_t pid_ = -1;
  std::string name_;
  mutable _XDisplay* connection_ = nullptr;  // for screenshots and keys, opened when first needed
};
