#pragma once
// The phones as one more source of keys: the chosen backend as it is, with the keys that the
// hub lets through added where the keyboard's arrive, under the same type-ahead limit. Before
// each look the hub is told the phase, so that it lets through only what a player may press
// now; while phones play, the keyboard's buzzes join the hub's race instead of going in at once.
#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "phones/hub.h"
#include "shell/phone_phase.h"

// `Hub` is phones::Hub, or a test's stand-in with its publish, takeKeys and keepKeyboardBuzz.
// `onLook` runs at every look for keys with the screen's clock, before the hub hears the phase
// (the panel beside the game follows the seats there); it returns when it wants to look again
// (infinity for no such time), which ends the next wait by then.
template <class Hub>
class PhoneKeys : public Backend {
 public:
  PhoneKeys(
      Backend& keyboard, Hub& hub,
      std::function<double(double)> onLook = [](double) { return noLook; })
      : keyboard_(keyboard), hub_(hub), onLook_(std::move(onLook)) {}

  void takeKeys(std::vector<std::string>& keys) override {
    lookAgainAt_ = onLook_(keyboard_.now());
    publish();
    auto first = static_cast<std::ptrdiff_t>(keys.size());
    keyboard_.takeKeys(keys);
    auto arrival = phones::Clock::now();
    auto kept = std::remove_if(keys.begin() + first, keys.end(), [&](const std::string& key) {
      return hub_.keepKeyboardBuzz(key, arrival);
    });
    keys.erase(kept, keys.end());
    hub_.takeKeys(keys);
  }

  bool hasColor() const override { return keyboard_.hasColor(); }
  void present(const ScreenCells& cells, CursorState cursor) override {
    keyboard_.present(cells, cursor);
  }
  double now() override { return keyboard_.now(); }
  void waitUntil(double seconds) override { keyboard_.waitUntil(std::min(seconds, lookAgainAt_)); }
  std::uint32_t clockSeed() override { return keyboard_.clockSeed(); }
  void playTone(double start, double hz, double duration) override {
    keyboard_.playTone(start, hz, duration);
  }
  void close() override { keyboard_.close(); }

  // The screen's clock stands still or runs again: the phones hear it at once, since the game
  // looks for no keys while it stands.
  void setStandingStill(bool standing) {
    standing_ = standing;
    publish();
  }

 private:
  Backend& keyboard_;
  Hub& hub_;
  static constexpr double noLook = std::numeric_limits<double>::infinity();

  std::function<double(double)> onLook_;
  double lookAgainAt_ = noLook;
  bool standing_ = false;

  void publish() {
    phones::Phase phase = phonePhase();
    phase.standingStill = standing_;
    hub_.publish(phase);
  }
};
