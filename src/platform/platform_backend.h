#pragma once
// What the program asks of a screen beside the console's needs: the terminal and the window
// alike, so that the window can be a module of its own that only --window opens.
#include <functional>
#include <optional>
#include <string>

#include "console/backend.h"
#include "platform/side_panel.h"

class PlatformBackend : public Backend {
 public:
  // Puts the screen up. Shows nothing and returns why when the program cannot run there.
  virtual std::optional<std::string> open() = 0;

  // Lets any thread end a wait, as a key does (the phones' hub, when a key or a seat comes).
  // Until enabled there is nothing to wake.
  virtual void enableWake() = 0;
  virtual void wake() = 0;

  // Shows `panel` beside the 80x25 screen from now on, where there is room for it.
  virtual void showSidePanel(const SidePanel& panel) = 0;

  // Told `true` when the game's clock comes to stand (the game cannot be seen or run) and `false`
  // when it runs again; on the game's thread.
  virtual void onStandingStill(std::function<void(bool)> listener) = 0;
};
