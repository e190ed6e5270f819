// The rule the phones keep: the same random traffic, once all typed on the keyboard and once with
// players 2 and 3 on phones (synced, not synced, or on a slow link) while player 1 and the host
// stay at the keyboard, gives the same screens and the same tones in the same order. The one
// difference allowed is what the gate drops by design: a phone's digit while the round takes no
// buzz, a phone's letter outside its player's own open field; the keyboard's game is shown the
// same traffic without those keys.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "art/block_font.h"
#include "console/keys.h"
#include "game/game_driver.h"
#include "party/phone_keys.h"
#include "phones/hub_core.h"
#include "shell/phone_phase.h"
#include "virtual_console.h"

namespace {

using phones::Clock;
using Screen = phones::Phase::Screen;
using namespace std::chrono_literals;

enum class Link { synced, unsynced, slow };

// A key of the traffic goes to the game tagged with who sends it: "\x01" and the player's digit
// for a player's device, "\x010" for the device of whoever answers at that moment, nothing for
// the host's keyboard. Player 1 plays on the keyboard; in the phones' game the tag picks the
// phone of player 2 or 3, in the keyboard's game it is taken off once the gate's rule holds.
std::string sentBy(int player, const std::string& key) {
  if (player == 1) return key;
  return std::string("\x01") + static_cast<char>('0' + player) + key;
}
int senderOf(const std::string& key) {
  if (key.size() < 3 || key[0] != '\x01') return 1;
  const int player = key[1] - '0';
  return player != 0 ? player : std::max(1, static_cast<int>(game.answeringPlayer));
}

bool dialogUp() {
  std::string text;
  for (int column = 30; column < 44; ++column)
    text += static_cast<char>(console.cells()[(13 - 1) * screenColumns + column - 1] & 0xFF);
  return text == "Spel afbreken?";
}

bool isDigit(const std::string& key) {
  return key == "1" || key == "2" || key == "3";
}

// What the gate lets a player's phone press at this look.
bool gateAllows(int player, const std::string& key) {
  phones::Phase phase = phonePhase();
  if (isDigit(key))
    return key[0] - '0' == player && phase.screen == Screen::round && phase.buzzOpen &&
           player <= phase.players;
  return phase.screen == Screen::answer && phase.answering == player;
}

// The traffic: keys that follow the game, each `afterTicks` on the game's clock after the first
// look at which its `ready` holds and the key before it has arrived. On the game's clock, so that
// a buzz judged while the game stands moves no key against the game.
class Script {
 public:
  void keyWhen(std::function<bool()> ready, std::string key, double afterTicks = 0) {
    entries_.push_back({std::move(ready), std::move(key), afterTicks / ticksPerSecond});
  }
  // The keys due by `now`, seconds of the game's clock, in order.
  void take(double now, std::vector<std::string>& keys) {
    while (!entries_.empty()) {
      Entry& next = entries_.front();
      if (next.due < 0 && next.ready()) next.due = now + next.after;
      if (next.due < 0 || next.due > now + 1e-9) return;  // a wait until `due` may end a hair short
      keys.push_back(std::move(next.key));
      entries_.pop_front();
    }
  }
  // When the next key is due on the game's clock; infinity while it waits for its moment.
  double nextDue() const {
    return entries_.empty() || entries_.front().due < 0 ? std::numeric_limits<double>::infinity()
                                                        : entries_.front().due;
  }

 private:
  struct Entry {
    std::function<bool()> ready;
    std::string key;
    double after;
    double due = -1;
  };
  std::deque<Entry> entries_;
};

// The virtual keyboard's screen, clock and speaker, and the traffic's keys: what both games
// share.
class OnTheKeyboard : public Backend {
 public:
  OnTheKeyboard(VirtualBackend& keyboard, Script& script) : keyboard_(keyboard), script_(script) {}
  bool hasColor() const override { return keyboard_.hasColor(); }
  void present(const ScreenCells& cells, CursorState cursor) override {
    keyboard_.present(cells, cursor);
  }
  double now() override { return keyboard_.now(); }
  // The round's seed by its number, not by the time of day: the phones' game stands still
  // while a buzz is judged, which is no reason for another word.
  std::uint32_t clockSeed() override { return 7919 * ++seeds_; }
  void playTone(double start, double hz, double duration) override {
    keyboard_.playTone(start, hz, duration);
  }
  void close() override { keyboard_.close(); }

 protected:
  VirtualBackend& keyboard_;
  Script& script_;

 private:
  std::uint32_t seeds_ = 0;
};

// The keyboard's game: the phones' keys come in from the keyboard, minus what the gate drops.
class KeyboardOnly : public OnTheKeyboard {
 public:
  using OnTheKeyboard::OnTheKeyboard;
  void takeKeys(std::vector<std::string>& keys) override {
    std::vector<std::string> typed;
    script_.take(keyboard_.tick() / ticksPerSecond, typed);
    for (std::string& key : typed) {
      const int player = senderOf(key);
      if (player == 1)
        keys.push_back(key.size() > 2 && key[0] == '\x01' ? key.substr(2) : std::move(key));
      else if (gateAllows(player, key.substr(2)))
        keys.push_back(key.substr(2));
    }
  }
  void waitUntil(double seconds) override {
    keyboard_.waitUntil(std::min(seconds, script_.nextDue()));
  }
};

// The hub without the network on the virtual clock; its phones are connections 2 and 3.
struct LocalHub {
  std::function<Clock::time_point()> clock;
  phones::HubCore core{phones::RoomKey("ACDE"),
                       [] { return std::string(phones::tokenLength, '7'); }};

  std::function<void()> arrive;  // the phones' frames that have arrived by now come in

  void publish(const phones::Phase& phase) {
    core.publish(phase);
    arrive();
  }
  void takeKeys(std::vector<std::string>& keys) {
    core.settle(clock());
    core.takeKeys(keys);
  }
  bool keepKeyboardBuzz(const std::string& key, Clock::time_point at) {
    return core.keepKeyboardBuzz(key, at);
  }
  std::optional<Clock::time_point> buzzDeadline() {
    core.settle(clock());
    return core.verdictDue();
  }
};

double ms(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

// The phones' game: the keyboard's keys as they are, the phones' keys sent to the hub as frames
// of a phone whose clock is `offsetMs` ahead, pressed one link's delay before they arrive.
class PhonesOnTheKeyboard : public OnTheKeyboard {
 public:
  PhonesOnTheKeyboard(VirtualBackend& keyboard, Script& script, LocalHub& hub, Link link,
                      std::mt19937& random)
      : OnTheKeyboard(keyboard, script), hub_(hub), link_(link), random_(random) {}

  std::function<double()> gameNow;  // the game's clock, which stands while a buzz is judged

  void join() {
    for (int player : {2, 3}) {
      hub_.core.receive(player, "join ACDE " + std::to_string(player), hub_.clock());
      if (link_ != Link::unsynced)
        for (int i = 0; i < 8; ++i) answerPing(player);
    }
  }

  // The script's keys that have arrived: the keyboard's wait for the next look, the phones'
  // go to the hub as frames now, as they would between two looks.
  void arrive() {
    std::vector<std::string> typed;
    script_.take(gameNow(), typed);
    for (std::string& key : typed) {
      const int player = senderOf(key);
      if (player == 1) {
        typed_.push_back(key.size() > 2 && key[0] == '\x01' ? key.substr(2) : std::move(key));
        continue;
      }
      const std::string k = key.substr(2);
      const double pressedMs = ms(hub_.clock() - delay()) + offsetMs(player);
      hub_.core.receive(player,
                        isDigit(k)  ? "buzz " + std::to_string(pressedMs)
                        : k == "\b" ? std::string("key back")
                        : k == "\r" ? std::string("key enter")
                                    : "key " + k,
                        hub_.clock());
    }
  }

  void takeKeys(std::vector<std::string>& keys) override {
    arrive();
    keys.insert(keys.end(), typed_.begin(), typed_.end());
    typed_.clear();
  }
  // Until the next key is due, its moment of the game's clock on the keyboard's clock.
  void waitUntil(double seconds) override {
    const double ahead = keyboard_.tick() / ticksPerSecond - gameNow();
    keyboard_.waitUntil(std::min(seconds, script_.nextDue() + ahead));
  }

 private:
  LocalHub& hub_;
  Link link_;
  std::mt19937& random_;
  std::vector<std::string> typed_;

  static double offsetMs(int player) { return player == 2 ? 31415.9 : -2718.3; }
  // One way over the link: 3 +- 1 ms, or 50 +- 25 ms on the slow one.
  Clock::duration delay() {
    const double meanMs = link_ == Link::slow ? 50 : 3, spreadMs = link_ == Link::slow ? 25 : 1;
    std::uniform_real_distribution<double> way(meanMs - spreadMs, meanMs + spreadMs);
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(way(random_)));
  }
  // The hub's ping, answered over the link; the virtual clock stands meanwhile, so the answer
  // is stamped and arrives in the hub's time as the link would have it.
  void answerPing(int player) {
    const Clock::time_point sent = hub_.clock();
    std::string ping = hub_.core.ping(player, sent);
    std::string id = ping.substr(ping.find("\"id\":") + 5);
    id.pop_back();
    const Clock::time_point stamped = sent + delay();
    const Clock::time_point back = stamped + delay();
    hub_.core.receive(player, "pong " + id + " " + std::to_string(ms(stamped) + offsetMs(player)),
                      back);
  }
};

// One random game's traffic, the same for both games: a script that follows the game.
class Traffic {
 public:
  explicit Traffic(std::uint32_t seed) : random_(seed) {}

  void scriptOnto(Script& keyboard) {
    std::mt19937 random = random_;
    auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int round = 1; round <= rounds; ++round) {
      auto buzzFrom = [round](int points) {
        return [round, points] {
          phones::Phase p = phonePhase();
          return p.round == round && p.buzzOpen && p.points <= points;
        };
      };
      auto inField = [round] {
        phones::Phase p = phonePhase();
        return p.round == round && p.answering != 0;
      };
      // Keys no player's phone would send, from the keyboard: error beeps.
      for (int i = pick(3); i > 0; --i)
        keyboard.keyWhen(buzzFrom(30 - pick(3)), pick(2) ? "x" : "7", mid(pick(40)));
      // The first buzz, from anyone, a look after those keys at least; with it maybe a letter
      // from the same player, in the same instant, or an Escape: in the same instant after a
      // buzz on the keyboard, a look later after a phone's (within one look the keyboard's keys
      // come first).
      const int first = 1 + pick(3);
      keyboard.keyWhen(buzzFrom(29 - pick(5)), buzzKey(first, pick(2)), mid(1 + pick(40)));
      switch (pick(4)) {
        case 0:
          keyboard.keyWhen([] { return true; }, sentBy(first, "A"));
          break;
        case 1:
          keyboard.keyWhen([] { return true; }, escapeKey, mid(first == 1 ? 0 : 1));
          keyboard.keyWhen(dialogUp, "N", mid(3 + pick(5)));
          break;
      }
      // A later buzz from another, some ticks on: the field stands by then, however long the
      // buzz before it was judged.
      if (pick(2))
        keyboard.keyWhen([] { return true; }, buzzKey(1 + pick(3), 0), mid(6 + pick(10)));
      // The answer from the answering player's device (or another's, dropped), bursts included:
      // now and then the word itself.
      const int typist = pick(3) ? 0 : 1 + pick(3);
      std::string answer = pick(3) ? "AARDAPPEL" : "";
      for (int i = pick(18); i > 0; --i)
        answer += pick(8) ? static_cast<char>('A' + pick(26)) : '\b';
      for (char letter : answer)
        keyboard.keyWhen(inField, sentBy(typist, std::string(1, letter)),
                         mid(pick(3) ? 0 : 1 + pick(4)));
      if (pick(3)) {
        keyboard.keyWhen(inField, escapeKey, mid(1 + pick(10)));  // a look after the letters
        keyboard.keyWhen(dialogUp, sentBy(0, "Z"), mid(2));
        keyboard.keyWhen([] { return true; }, "N", mid(3));
      }
      if (pick(4)) keyboard.keyWhen(inField, "\r", mid(1 + pick(30)));
    }
    keyboard.keyWhen([] { return phonePhase().screen == Screen::result; }, " ", mid(5));
  }

  static constexpr int rounds = 3;

 private:
  std::mt19937 random_;

  // Ticks after a moment of the game: 0 for the same instant, else a fraction more, so that no
  // key arrives just at a tick, where one game's look and not the other's could take it (the
  // virtual clock moves a little at every look); chained, the fractions add up to a whole tick
  // only after a hundred keys.
  static double mid(int ticks) { return ticks == 0 ? 0 : ticks + 0.37; }

  // Player 1 buzzes with "1" or Space; players 2 and 3 with their digits.
  static std::string buzzKey(int player, int alternative) {
    if (player == 1) return alternative ? " " : "1";
    return sentBy(player, std::string(1, static_cast<char>('0' + player)));
  }
};

struct Shown {
  ScreenCells cells;
  int row, column;
  bool cursor;
  friend bool operator==(const Shown&, const Shown&) = default;
};

struct Outcome {
  std::vector<Shown> screens;                    // each one as it first stood
  std::vector<std::pair<double, double>> tones;  // hertz and ticks
};

class PhonesKeyboardProperty : public VirtualConsoleTest {
 protected:
  Outcome play(std::uint32_t seed, std::optional<Link> link) {
    useDisplay(true, seed);
    game.wordCount = 775;
    game.roundsPerGame = Traffic::rounds;
    game.wordList.fill("AARDAPPEL");
    initBlockFont();
    game.playerCount = 3;
    backend->keepRecords(true);
    Script script;
    Traffic(seed).scriptOnto(script);
    if (!link) {
      KeyboardOnly keys(*backend, script);
      console.attach(keys);
      run(playGame);
    } else {
      std::mt19937 linkRandom(seed);
      LocalHub hub;
      hub.clock = [this] {
        return Clock::time_point() + 1h +
               std::chrono::duration_cast<Clock::duration>(
                   std::chrono::duration<double>(backend->tick() / ticksPerSecond));
      };
      PhonesOnTheKeyboard phones(*backend, script, hub, *link, linkRandom);
      hub.arrive = [&phones] { phones.arrive(); };
      phones.join();
      PhoneKeys<LocalHub> keys(
          phones, hub, [](double) { return std::numeric_limits<double>::infinity(); }, hub.clock);
      phones.gameNow = [&keys] { return keys.now(); };
      console.attach(keys);
      run(playGame);
    }
    console.attach(*backend);
    Outcome outcome;
    for (const RecordedFrame& frame : backend->frames()) {
      Shown shown{frame.cells, frame.cursor.row, frame.cursor.column, frame.cursor.visible};
      if (outcome.screens.empty() || !(outcome.screens.back() == shown))
        outcome.screens.push_back(shown);
    }
    for (const RecordedTone& tone : backend->tones())
      outcome.tones.emplace_back(tone.hz, tone.ticks);
    return outcome;
  }

  static std::string row(const ScreenCells& cells, int row) {
    std::string text;
    for (int c = 0; c < screenColumns; ++c)
      text += static_cast<char>(cells[static_cast<std::size_t>((row - 1) * screenColumns + c)]);
    return utf8(text);
  }
  static std::string firstToneDifference(const Outcome& keyboard, const Outcome& phones) {
    std::size_t i = 0;
    while (i < keyboard.tones.size() && i < phones.tones.size() &&
           keyboard.tones[i] == phones.tones[i])
      ++i;
    auto tone = [](const Outcome& o, std::size_t at) {
      return at < o.tones.size() ? std::to_string(o.tones[at].first) + " Hz " +
                                       std::to_string(o.tones[at].second) + " ticks"
                                 : std::string("none");
    };
    return "tone " + std::to_string(i) + ": keyboard " + tone(keyboard, i) + ", phones " +
           tone(phones, i);
  }

  // The first screen where the two games part, row by row where they differ.
  static std::string firstDifference(const Outcome& keyboard, const Outcome& phones) {
    const std::size_t n = std::min(keyboard.screens.size(), phones.screens.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (keyboard.screens[i] == phones.screens[i]) continue;
      std::string rows = "screen " + std::to_string(i) + ":\n";
      for (int r = 1; r <= screenRows; ++r)
        if (row(keyboard.screens[i].cells, r) != row(phones.screens[i].cells, r))
          rows += "  keyboard " + row(keyboard.screens[i].cells, r) + "\n  phones   " +
                  row(phones.screens[i].cells, r) + "\n";
      return rows;
    }
    return "after screen " + std::to_string(n);
  }
};

}  // namespace

TEST_F(PhonesKeyboardProperty, ThePhonesGameIsTheKeyboardsGame) {
  const char* const names[] = {"synced", "not synced", "slow"};
  for (std::uint32_t seed = 1; seed <= 150; ++seed) {
    const Outcome keyboard = play(seed, std::nullopt);
    for (Link link : {Link::synced, Link::unsynced, Link::slow}) {
      const Outcome phones = play(seed, link);
      const std::string what =
          std::string("seed ") + std::to_string(seed) + ", phones " + names[int(link)];
      EXPECT_TRUE(phones.screens == keyboard.screens)
          << what << ", " << firstDifference(keyboard, phones);
      EXPECT_TRUE(phones.tones == keyboard.tones)
          << what << ", " << firstToneDifference(keyboard, phones);
    }
    if (HasFailure()) break;
  }
}
