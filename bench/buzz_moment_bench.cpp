// The moment a buzz counts, over real delayed links: the game's own buzz-in phase on the console
// with the machine's clock and the phones' keys (PhoneKeys), the hub and two phones in network
// namespaces of the lab. A phone presses at a known true moment (the namespaces share one
// clock); the press should score the points the screen showed at that moment. The presses near
// a step's end, where a press can be overtaken, are counted apart from those anywhere in a step,
// and the figure for presses spread evenly over the steps is reckoned from both. Then the
// keyboard's buzz with both phones synced on the 3 ms link: the tick in which its digit enters
// the type-ahead buffer against the tick in which it was typed.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "art/block_font.h"
#include "buzz_races.h"
#include "console/console.h"
#include "game/buzz_in.h"
#include "game/game_driver.h"
#include "game/game_state.h"
#include "game/scrambler.h"
#include "net_lab.h"
#include "party/backend_decorator.h"
#include "party/phone_keys.h"
#include "report.h"

namespace {

using namespace std::chrono_literals;
using phones::Clock;

const double tickSeconds = 1 / ticksPerSecond;
const Clock::duration tick =
    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(tickSeconds));

// The machine's clock and no screen: notes when each step's points were first shown, answers
// every field with Enter at once, takes the keys the benchmark types, and sleeps until a time,
// a key, or the hub's wake.
class Headless : public Backend {
 public:
  bool hasColor() const override { return true; }
  void present(const ScreenCells& cells, CursorState cursor) override {
    auto at = [&](int column) { return static_cast<char>(cells[(23 - 1) * 80 + column - 1]); };
    const std::string text{at(68), at(69)};
    const int points = text == "  " ? -1 : std::atoi(text.c_str());
    std::lock_guard guard(lock_);
    if (shown_.empty() || shown_.back().points != points) shown_.push_back({Clock::now(), points});
    if (cursor.visible) typed_.push_back("\r");  // the field: done at once
  }
  void takeKeys(std::vector<std::string>& keys) override {
    std::lock_guard guard(lock_);
    for (auto& [key, at] : keyboard_) keys.push_back(key), typedAt_.push_back(at);
    keyboard_.clear();
    keys.insert(keys.end(), typed_.begin(), typed_.end());
    typed_.clear();
  }
  double now() override { return std::chrono::duration<double>(Clock::now() - origin_).count(); }
  void waitUntil(double seconds) override {
    std::unique_lock guard(lock_);
    const auto until = origin_ + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(std::min(seconds, 1e6)));
    changed_.wait_until(guard, until,
                        [&] { return woken_ || !typed_.empty() || !keyboard_.empty(); });
    woken_ = false;
  }
  std::uint32_t clockSeed() override { return 20; }
  void playTone(double, double, double) override {}
  void close() override {}

  void wake() {
    std::lock_guard guard(lock_);
    woken_ = true;
    changed_.notify_all();
  }
  // A key on the keyboard, typed now.
  void type(const std::string& key) {
    std::lock_guard guard(lock_);
    keyboard_.push_back({key, now()});
    changed_.notify_all();
  }
  void forget() {
    std::lock_guard guard(lock_);
    shown_.clear();
    typedAt_.clear();
  }
  // The points the screen showed at `t`, -1 for none.
  int shownAt(Clock::time_point t) {
    std::lock_guard guard(lock_);
    int points = -1;
    for (const Shown& s : shown_)
      if (s.at <= t) points = s.points;
    return points;
  }
  std::optional<Clock::time_point> firstShown(int points) {
    std::lock_guard guard(lock_);
    for (const Shown& s : shown_)
      if (s.points == points) return s.at;
    return std::nullopt;
  }
  std::optional<double> lastTypedAt() {
    std::lock_guard guard(lock_);
    if (typedAt_.empty()) return std::nullopt;
    return typedAt_.back();
  }

 private:
  struct Shown {
    Clock::time_point at;
    int points;
  };
  const Clock::time_point origin_ = Clock::now();
  std::mutex lock_;
  std::condition_variable changed_;
  bool woken_ = false;
  std::vector<Shown> shown_;
  std::vector<std::pair<std::string, double>> keyboard_;
  std::vector<double> typedAt_;  // when the keyboard's keys taken so far were typed
  std::deque<std::string> typed_;
};

// The console's keys as PhoneKeys hands them on, with the moment of the game's clock the digit
// "1" came at.
class KeyLog : public BackendDecorator {
 public:
  using BackendDecorator::BackendDecorator;
  void takeKeys(std::vector<std::string>& keys) override {
    const std::size_t before = keys.size();
    inner_.takeKeys(keys);
    for (std::size_t i = before; i < keys.size(); ++i)
      if (keys[i] == "1") digitAt = inner_.now();
  }

  std::optional<double> digitAt;  // seconds of the game's clock
};

void prepareGame() {
  game = GameState{};
  game.wordCount = 775;
  game.roundsPerGame = 10000;
  game.wordList.fill("AARDAPPEL");
  game.currentWord = "AARDAPPEL";
  game.playerCount = 2;
  roundAward.assign(4, 0);  // a game runs
  initBlockFont();
}

// One round's buzz-in phase, with a press by phone `phone` (0 or 1) `after` the first step
// stood on the screen. Returns the points it scored and those shown at the press, or nothing.
struct Press {
  int scored, shown;
};
std::optional<Press> buzzOnce(phones::BuzzRaces& races, Headless& screen, int round,
                              std::size_t phone, Clock::duration after) {
  screen.forget();
  game.roundNumber = static_cast<short>(round);
  prepareArrangements();
  std::optional<Clock::time_point> pressAt;
  std::thread presser([&] {
    auto until = Clock::now() + 5s;
    while (Clock::now() < until && !screen.firstShown(30)) std::this_thread::sleep_for(1ms);
    if (auto shown = screen.firstShown(30)) {
      pressAt = *shown + after;
      races.pressAt(phone, *pressAt);
    }
  });
  runBuzzInPhase();
  presser.join();
  if (!pressAt || game.answeringPlayer != static_cast<int>(phone) + 1) return std::nullopt;
  return Press{game.roundPoints, screen.shownAt(*pressAt)};
}

// A link of the lab: its netem delay, its name, and the mean and longest trip one way (ms).
struct Link {
  const char* delay;
  const char* name;
  double meanTrip, longestTrip;
};

void pressesOnOneLink(const Link& link) {
  const auto [delay, name, meanTrip, longestTrip] = link;
  phones::NetLab lab({delay, delay});
  Headless screen;
  phones::BuzzRaces races(lab, [&screen] { screen.wake(); });
  PhoneKeys<phones::Hub> keys(screen, races.hub());
  console.attach(keys);
  prepareGame();
  std::mt19937 random(7);
  const Clock::duration stepEnd = 40 * tick, nearEnd = 150ms;
  auto fraction = [&random](Clock::duration d) {
    return std::chrono::duration_cast<Clock::duration>(d * ((random() % 1000) / 1000.0));
  };
  int round = 0, nearRight = 0, nearCounted = 0, farRight = 0, farCounted = 0;
  int clearRight = 0, clearCounted = 0;  // pressed more than a trip before the step's end
  for (int i = 0; i < 40; ++i) {
    // Three presses in four in a step's last 150 ms, where a press can be overtaken.
    const Clock::duration after =
        i % 4 != 3 ? stepEnd - nearEnd + fraction(nearEnd) : fraction(stepEnd);
    auto press = buzzOnce(races, screen, ++round, random() % 2, after);
    if (!press) continue;
    const bool near = after >= stepEnd - nearEnd;
    (near ? nearCounted : farCounted) += 1;
    (near ? nearRight : farRight) += press->scored == press->shown;
    if (std::chrono::duration<double, std::milli>(stepEnd - after).count() > longestTrip)
      ++clearCounted, clearRight += press->scored == press->shown;
  }
  console.attach(screen);
  const std::string what = std::string("links ") + name;
  if (nearCounted == 0 || farCounted == 0) return unmeasured(what, "too few presses came through");
  const double nearShare = 100.0 * nearRight / nearCounted,
               farShare = 100.0 * farRight / farCounted;
  reading(what + ": presses in a step's last 150 ms scoring the points shown", nearShare, "%");
  reading(what + ": presses before them scoring the points shown", farShare, "%");
  // Spread evenly over a step, 150 of every 2197 ms of presses fall in its last 150 ms.
  const double nearWeight = std::chrono::duration<double>(nearEnd) / stepEnd;
  figure(what + ": presses spread evenly over a step scoring the points shown",
         nearWeight * nearShare + (1 - nearWeight) * farShare, "%", 99, false);
  // The game takes a key at its polls and moves on after a step's last one: a press made within
  // its trip of the step's end arrives after it, whatever the hub does. What is left to judge
  // is every press made earlier, and the ceiling for presses spread evenly is one trip a step.
  figure(what + ": presses more than a trip before a step's end scoring the points shown",
         100.0 * clearRight / std::max(clearCounted, 1), "%", 99, false);
  const double stepMs = std::chrono::duration<double, std::milli>(stepEnd).count();
  reading(what + ": the most that presses spread evenly can score so, one mean trip a step",
          100 * (1 - meanTrip / stepMs), "%");
}

void pressesScoreWhatWasShown() {
  if (auto why = phones::NetLab::unavailable())
    return unmeasured("the points a phone's press scores", *why);
  const Link links[] = {{"3+1U", "3 +- 1 ms", 3, 4},
                        {"20+10U", "20 +- 10 ms", 20, 30},
                        {"50+25U", "50 +- 25 ms", 50, 75}};
  for (const Link& link : links) pressesOnOneLink(link);
}

// The keyboard's buzz with both phones synced on the 3 ms link: the tick it was typed in and the
// tick its digit entered the buffer, on the game's clock.
void keyboardBuzzTick() {
  const std::string what = "the keyboard's buzz with phones synced on 3 +- 1 ms links";
  if (auto why = phones::NetLab::unavailable()) return unmeasured(what, *why);
  phones::NetLab lab({"3+1U", "3+1U"});
  Headless screen;
  phones::BuzzRaces races(lab, [&screen] { screen.wake(); });
  PhoneKeys<phones::Hub> phoneKeys(screen, races.hub());
  KeyLog keys(phoneKeys);
  console.attach(keys);
  prepareGame();
  std::mt19937 random(11);
  int sameTick = 0, buzzes = 0;
  for (int round = 1; round <= 20; ++round) {
    game.roundNumber = static_cast<short>(round);
    prepareArrangements();
    keys.digitAt.reset();
    // How far the game's clock is behind the machine's: the stands of the buzzes before.
    const double behind = screen.now() - keys.now();
    const auto after = std::chrono::milliseconds(100 + random() % 1500);
    std::thread typist([&] {
      std::this_thread::sleep_for(after);
      screen.type("1");
    });
    runBuzzInPhase();
    typist.join();
    auto typed = screen.lastTypedAt();
    if (!keys.digitAt || !typed || game.answeringPlayer != 1) continue;
    ++buzzes;
    sameTick += static_cast<long>(*keys.digitAt / tickSeconds) ==
                static_cast<long>((*typed - behind) / tickSeconds);
  }
  console.attach(screen);
  if (buzzes == 0) return unmeasured(what, "no buzz came through");
  figure(what + ": its digit in the tick it was typed", 100.0 * sameTick / buzzes, "%", 100, false);
}

const RegisterBenchmark moment("phones: the points a press scores over delayed links",
                               pressesScoreWhatWasShown);
const RegisterBenchmark keyboardTick("phones: the keyboard's buzz beside synced phones",
                                     keyboardBuzzTick);

}  // namespace
