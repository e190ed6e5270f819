#pragma once
// The phones as one more source of keys: the chosen backend as it is, with the keys that the
// hub lets through added where the keyboard's arrive, under the same type-ahead limit. Before
// each look the hub is told the phase, so that it lets through only what a player may press
// now; while phones play, the keyboard's buzzes join the hub's race instead of going in at once.
//
// Nothing overtakes a press while the hub judges it: the look waits for the verdict, and the
// game's clock stands still meanwhile (as it does while the program is suspended), so that no
// step ends and no reveal runs out between a press and its digit. Keys typed behind a raced
// keyboard buzz wait behind it, in the order typed, and those typed while a press is judged go
// in as long after the verdict as they came after the press: the game sees them when it would
// have seen them without the wait, whatever the phones' links.
#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "phones/hub.h"
#include "shell/phone_phase.h"

// `Hub` is phones::Hub, or a test's stand-in with its publish, takeKeys, keepKeyboardBuzz and
// buzzDeadline. `onLook` runs at every look for keys with the screen's clock, before the hub hears
// the phase (the panel beside the game follows the seats there); it returns when it wants to look
// again on that clock (infinity for no such time), which ends the next wait by then. `clock`
// tells the hub's time.
template <class Hub>
class PhoneKeys : public Backend {
 public:
  using Clock = phones::Clock;

  PhoneKeys(
      Backend& keyboard, Hub& hub,
      std::function<double(double)> onLook = [](double) { return noLook; },
      std::function<Clock::time_point()> clock = Clock::now)
      : keyboard_(keyboard), hub_(hub), onLook_(std::move(onLook)), clock_(std::move(clock)) {}

  void takeKeys(std::vector<std::string>& keys) override {
    lookAgainAt_ = onLook_(keyboard_.now());
    publish();
    takeTyped(keys);
    awaitVerdict();
    if (hub_.buzzDeadline()) return;  // still judged: what waits behind it waits on
    hub_.takeKeys(keys);
    racing_ = false;
    for (; !later_.empty() && later_.front().at <= now(); later_.pop_front())
      keys.push_back(std::move(later_.front().key));
  }

  bool hasColor() const override { return keyboard_.hasColor(); }
  void present(const ScreenCells& cells, CursorState cursor) override {
    keyboard_.present(cells, cursor);
  }
  double now() override { return keyboard_.now() - stood_; }
  void waitUntil(double seconds) override {
    if (!later_.empty()) seconds = std::min(seconds, later_.front().at);
    keyboard_.waitUntil(std::min(seconds + stood_, lookAgainAt_));
  }
  std::uint32_t clockSeed() override { return keyboard_.clockSeed(); }
  void playTone(double start, double hz, double duration) override {
    keyboard_.playTone(start + stood_, hz, duration);
  }
  void close() override { keyboard_.close(); }

  // The screen's clock stands still or runs again: the phones hear it at once, since the game
  // looks for no keys while it stands.
  void setStandingStill(bool standing) {
    standing_ = standing;
    publish();
  }

 private:
  // However the hub's thread fares, a look never waits longer than this for a verdict.
  static constexpr Clock::duration longestWait = std::chrono::milliseconds(250);

  Backend& keyboard_;
  Hub& hub_;
  static constexpr double noLook = std::numeric_limits<double>::infinity();

  std::function<double(double)> onLook_;
  double lookAgainAt_ = noLook;
  std::function<Clock::time_point()> clock_;
  bool standing_ = false;
  bool racing_ = false;  // a keyboard buzz is in the race: what follows waits behind it
  // The keyboard's keys behind a press being judged, each with the moment of the game's clock
  // at which it goes in: as long after the verdict as it was typed after the press.
  struct Later {
    double at;
    std::string key;
  };
  std::deque<Later> later_;
  double stood_ = 0;  // seconds the game's clock stood for verdicts

  void publish() {
    phones::Phase phase = phonePhase();
    phase.standingStill = standing_;
    hub_.publish(phase);
  }

  // The keyboard's keys since the last look: a buzz the hub races is kept from the game, and
  // every key after it waits behind it.
  void takeTyped(std::vector<std::string>& keys) {
    std::vector<std::string> typed;
    keyboard_.takeKeys(typed);
    const Clock::time_point arrival = clock_();
    for (std::string& key : typed) {
      if (racing_ || !later_.empty())
        waitBehind(std::move(key), now());
      else if (hub_.keepKeyboardBuzz(key, arrival))
        racing_ = true;
      else
        keys.push_back(std::move(key));
    }
  }

  void waitBehind(std::string key, double at) {
    if (!later_.empty()) at = std::max(at, later_.back().at);
    if (later_.size() < typeAheadSize) later_.push_back({at, std::move(key)});
  }

  // Waits while the hub judges a press, the game's clock standing; keys typed meanwhile wait
  // behind it.
  void awaitVerdict() {
    auto due = hub_.buzzDeadline();
    if (!due) return;
    const double standsAt = now(), before = keyboard_.now();
    const Clock::time_point start = clock_();
    for (; due && clock_() < start + longestWait; due = hub_.buzzDeadline()) {
      const Clock::duration left = std::max(Clock::duration{}, *due - clock_());
      keyboard_.waitUntil(keyboard_.now() + std::chrono::duration<double>(left).count());
      std::vector<std::string> typed;
      keyboard_.takeKeys(typed);
      for (std::string& key : typed)
        waitBehind(std::move(key), standsAt + keyboard_.now() - before);
    }
    stood_ += keyboard_.now() - before;
  }
};
