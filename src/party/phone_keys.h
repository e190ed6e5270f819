#pragma once
// The phones as one more source of keys: the chosen backend as it is, with the keys that the
// hub lets through added where the keyboard's arrive, under the same type-ahead limit. Before
// each look the hub is told the phase, so that it lets through only what a player may press
// now; while phones play, the keyboard's buzzes join the hub's race instead of going in at once.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "party/backend_decorator.h"
#include "phones/hub.h"
#include "shell/phone_phase.h"

// `Hub` is phones::Hub, or a test's stand-in with its publish, takeKeys and keepKeyboardBuzz.
// `onLook` runs at every look for keys, before the hub hears the phase (the panel beside the
// game follows the seats there).
template <class Hub>
class PhoneKeys : public BackendDecorator {
 public:
  PhoneKeys(
      Backend& keyboard, Hub& hub, std::function<void()> onLook = [] {})
      : BackendDecorator(keyboard), hub_(hub), onLook_(std::move(onLook)) {}

  void takeKeys(std::vector<std::string>& keys) override {
    onLook_();
    publish();
    auto first = static_cast<std::ptrdiff_t>(keys.size());
    inner_.takeKeys(keys);
    auto arrival = phones::Clock::now();
    auto kept = std::remove_if(keys.begin() + first, keys.end(), [&](const std::string& key) {
      return hub_.keepKeyboardBuzz(key, arrival);
    });
    keys.erase(kept, keys.end());
    hub_.takeKeys(keys);
  }

  // The screen's clock stands still or runs again: the phones hear it at once, since the game
  // looks for no keys while it stands.
  void setStandingStill(bool standing) {
    standing_ = standing;
    publish();
  }

 private:
  Hub& hub_;
  std::function<void()> onLook_;
  bool standing_ = false;

  void publish() {
    phones::Phase phase = phonePhase();
    phase.standingStill = standing_;
    hub_.publish(phase);
  }
};
