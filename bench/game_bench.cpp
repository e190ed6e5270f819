// A game's figures. In the real letterhutsels on a pseudo-terminal, with a real sound server and
// with SDL's disk driver: what the reveal costs in CPU and wakeups, in write calls and bytes on the
// terminal, how regular its steps are, how soon a typed letter shows; the bytes again over a fixed
// set of words, on the terminal backend with seeds of its own. On the virtual console: the
// CPU of a whole game, and the memory a hundred games leave behind.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "art/block_font.h"
#include "console/console.h"
#include "fewest_bytes.h"
#include "game/game_driver.h"
#include "game/game_state.h"
#include "platform/virtual/virtual_backend.h"
#include "process_stats.h"
#include "pty_terminal.h"
#include "report.h"
#include "shell/shell_state.h"
#include "sound_systems.h"
#include "words/word_list.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double stepSeconds = 40 / ticksPerSecond;  // one arrangement: 40 ticks
constexpr int latencySamples = 40;
constexpr auto typingPause = 30ms;
constexpr auto writeCountDelay = 50ms;

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The moment an arrangement stands (its points at row 23, columns 68-69): when its bytes arrived,
// and the program's account up to then.
struct Step {
  Clock::time_point arrived;
  std::size_t bytesSoFar;
  long writesSoFar;
  std::vector<Cell> cells;
  SoundSystem::Sample usage;
};

bool startOnePlayerGame(PtyTerminal& terminal) {
  if (!terminal.waitForTextAt(20, 30, "Kies een mogelijkheid", 5s)) return false;
  terminal.send("1");
  if (!terminal.waitForTextAt(20, 30, "Kies het aantal spelers")) return false;
  terminal.send("1");
  return terminal.waitForTextAt(23, 68, "30");
}

// Follows arrangements 30 down to 0 as they appear. The write calls are read a moment later: the
// kernel counts a write once its bytes are already on their way. Without `sound`, no usage.
std::vector<Step> followReveal(PtyTerminal& terminal, const SoundSystem* sound) {
  std::vector<Step> steps;
  for (int points = 30; points >= 0; --points) {
    std::string shown = (points < 10 ? " " : "") + std::to_string(points);
    if (!terminal.waitForTextAt(23, 68, shown, 5s)) return {};
    Step step{terminal.lastArrival(), terminal.output().size(), 0, terminal.cells(),
              sound ? sound->sample(terminal.pid()) : SoundSystem::Sample{}};
    terminal.settle(writeCountDelay);
    step.writesSoFar = terminal.writeCalls();
    steps.push_back(std::move(step));
  }
  return steps;
}

// The last step also clears the message box for the verdict: only steps 29 to 1 count. The bound
// of the first lets the cursor and the colours start wherever suits it best.
struct RevealBytes {
  std::size_t bytes = 0, fewest = 0;
  std::vector<double> writes;  // write calls of each step
};
RevealBytes revealBytes(const std::vector<Step>& steps, int columns) {
  RevealBytes counted;
  FewestBytes bound(columns);
  for (std::size_t i = 1; i + 1 < steps.size(); ++i) {
    counted.writes.push_back(static_cast<double>(steps[i].writesSoFar - steps[i - 1].writesSoFar));
    counted.bytes += steps[i].bytesSoFar - steps[i - 1].bytesSoFar;
    counted.fewest += bound.between(steps[i - 1].cells, steps[i].cells);
  }
  return counted;
}

// The ratio of bytes to the fewest possible moves with the word drawn: revealBytesOverWords holds
// it to its goal over a fixed set of words; here it is this word's.
void reportRevealOutput(const std::vector<Step>& steps, int columns) {
  RevealBytes counted = revealBytes(steps, columns);
  const std::vector<double>& writes = counted.writes;
  figure("write calls per reveal step, median", median(writes), "", 1);
  figure("write calls per reveal step, most", *std::max_element(writes.begin(), writes.end()), "",
         1);
  reading("bytes per reveal step", static_cast<double>(counted.bytes) / writes.size(), "B");
  reading("bytes per reveal step / fewest possible, this word",
          static_cast<double>(counted.bytes) / counted.fewest, "");
}

// How late this machine wakes a bare sleep of one tick, measured beside the program: a step can be
// no more punctual than the machine's wakeups (milliseconds, now and then, on a virtual machine),
// and the arrival of its bytes is seen through one more wakeup of this process.
class WakeLatency {
 public:
  WakeLatency()
      : sleeper_([this](std::stop_token stop) {
          timespec tick{0, static_cast<long>(1e9 / ticksPerSecond)};
          while (!stop.stop_requested()) {
            auto asleep = Clock::now();
            ppoll(nullptr, 0, &tick, nullptr);
            late_.push_back(1000 * (seconds(Clock::now() - asleep) - 1 / ticksPerSecond));
          }
        }) {}

  void report() {
    sleeper_.request_stop();
    sleeper_.join();
    std::sort(late_.begin(), late_.end());
    reading("this machine: a bare one-tick sleep wakes late, median", late_[late_.size() / 2],
            "ms");
    reading("this machine: a bare one-tick sleep wakes late, 99th pct.",
            late_[late_.size() * 99 / 100], "ms");
    reading("this machine: a bare one-tick sleep wakes late, most", late_.back(), "ms");
  }

 private:
  std::vector<double> late_;
  std::jthread sleeper_;
};

// Arrangement 30 comes whenever the round starts and its first pause ends at the next tick: the
// whole steps are those from arrangement 29 on.
void reportStepTimes(const std::vector<Step>& steps) {
  std::vector<double> deviations;
  for (std::size_t i = 2; i < steps.size(); ++i)
    deviations.push_back(1000 *
                         std::abs(seconds(steps[i].arrived - steps[i - 1].arrived) - stepSeconds));
  double whole = static_cast<double>(steps.size() - 2);
  double drift = seconds(steps.back().arrived - steps[1].arrived) - stepSeconds * whole;
  reading("step interval: median deviation from 40 ticks", median(deviations), "ms");
  figure("step interval: largest deviation from 40 ticks",
         *std::max_element(deviations.begin(), deviations.end()), "ms", 1);
  figure("step interval: drift over the 29 whole steps", 1000 * std::abs(drift), "ms", 1);
}

// A letter typed into the empty field until it stands there, then Backspace until it is gone.
// Keys come at a fast typist's pace: faster, their clicks would fill the tone queue, and a key
// then waits for room there, as on the PC.
void reportKeyLatency(PtyTerminal& terminal) {
  std::vector<double> milliseconds;
  auto timed = [&](std::string_view key, std::string_view shows) {
    terminal.settle(typingPause);
    auto sent = Clock::now();
    terminal.send(key);
    if (!terminal.waitForTextAt(21, 28, shows, 1s)) return false;
    milliseconds.push_back(1000 * seconds(Clock::now() - sent));
    return true;
  };
  for (int i = 0; i < latencySamples / 2; ++i) {
    std::string letter(1, static_cast<char>('A' + i % 26));
    if (!timed(letter, letter) || !timed("\x7f", " ")) {
      unmeasured("key to screen in the answer field", "a key did not show");
      return;
    }
  }
  figure("key to screen in the answer field (median of " + std::to_string(latencySamples) + ")",
         median(milliseconds), "ms", 5);
  figure("key to screen in the answer field (slowest)",
         *std::max_element(milliseconds.begin(), milliseconds.end()), "ms", 5);
}

// Round 2, buzzed at once: false when the field could not be reached.
bool typeIntoTheField(PtyTerminal& terminal) {
  if (!terminal.waitForTextAt(2, 35, "Woord : 2", 20s) || !terminal.waitForTextAt(23, 68, "30")) {
    unmeasured("key to screen in the answer field", "round 2 did not start");
    return false;
  }
  terminal.send("1");
  if (!terminal.waitFor([&] { return terminal.cursorVisible(); })) {
    unmeasured("key to screen in the answer field", "the field did not open");
    return false;
  }
  reportKeyLatency(terminal);
  return true;
}

// Round 1 runs its whole reveal unanswered, with each sound system; with the first, round 2 is
// buzzed at once for the answer field.
void gameOnATerminal() {
  bool typed = false;
  withEachSoundSystem("reveal, 30 steps", [&](const SoundSystem& sound, const std::string& what) {
    sound.reportServerAlone(what, 10s);
    PtyTerminal terminal({.environment = sound.environment()});
    if (!startOnePlayerGame(terminal)) {
      unmeasured(what, "the game did not start");
      return;
    }
    WakeLatency wakeLatency;
    std::vector<Step> steps = followReveal(terminal, &sound);
    wakeLatency.report();
    if (steps.empty()) {
      unmeasured(what, "an arrangement did not come");
      return;
    }
    sound.reportUsage(what, steps.front().usage, steps.back().usage, {0.3, {}, 0.5, {}});
    reportRevealOutput(steps, terminal.columns());
    reportStepTimes(steps);
    if (!typed) typed = typeIntoTheField(terminal);
  });
}

// The bytes of the reveal over the words of a fixed set of seeds, all revealed at once: the ratio
// to the fewest possible over them all against its goal, and how far the words lie apart.
void revealBytesOverWords() {
  constexpr int words = 8;
  std::vector<std::optional<RevealBytes>> counted(words);
  {
    std::vector<std::jthread> reveals;
    for (int seed = 1; seed <= words; ++seed)
      reveals.emplace_back([seed, &counted] {
        PtyTerminal terminal({.arguments = {std::to_string(seed)}, .program = LH_SEEDED_TERMINAL});
        if (!startOnePlayerGame(terminal)) return;
        std::vector<Step> steps = followReveal(terminal, nullptr);
        if (!steps.empty()) counted[seed - 1] = revealBytes(steps, terminal.columns());
      });
  }
  std::size_t bytes = 0, fewest = 0;
  std::vector<double> ratios;
  for (const auto& word : counted) {
    if (!word) {
      unmeasured("bytes per reveal step / fewest possible", "a seeded game did not reveal");
      return;
    }
    bytes += word->bytes;
    fewest += word->fewest;
    ratios.push_back(static_cast<double>(word->bytes) / word->fewest);
  }
  const std::string what =
      "bytes per reveal step / fewest possible, " + std::to_string(words) + " fixed words";
  figure(what, static_cast<double>(bytes) / fewest, "", 1.3);
  reading("  the words' lowest", *std::min_element(ratios.begin(), ratios.end()), "");
  reading("  the words' median", median(ratios), "");
  reading("  the words' highest", *std::max_element(ratios.begin(), ratios.end()), "");
}

// What each round of the scripted game does.
enum class Turn { right, wrong, timeUp, nobody, dialogThenRight };
struct RoundPlan {
  Turn turn;
  int player;
  int points;  // buzzed when these are at stake
};
constexpr std::array<RoundPlan, 10> plan = {{
    {Turn::right, 1, 30},
    {Turn::wrong, 2, 28},
    {Turn::timeUp, 3, 25},
    {Turn::nobody, 0, 0},
    {Turn::right, 2, 15},
    {Turn::wrong, 3, 10},
    {Turn::dialogThenRight, 1, 20},
    {Turn::right, 3, 5},
    {Turn::wrong, 1, 1},
    {Turn::right, 2, 29},
}};

// The totals the plan must end with: a right answer earns its points, a wrong one or a time-up
// gives them to the others.
const std::array<int, 4> plannedTotals = [] {
  std::array<int, 4> totals{};
  for (const RoundPlan& p : plan)
    for (int player = 1; player <= 3; ++player) {
      bool right = p.turn == Turn::right || p.turn == Turn::dialogThenRight;
      bool wrong = p.turn == Turn::wrong || p.turn == Turn::timeUp;
      if ((right && player == p.player) || (wrong && player != p.player))
        totals[static_cast<std::size_t>(player)] += p.points;
    }
  return totals;
}();

// Plays the plan on the virtual console: at every present it looks at the game and schedules the
// keys a player would now press (the right answer is known only once the round has drawn it).
class ScriptedPlayers {
 public:
  explicit ScriptedPlayers(VirtualBackend& backend) : backend_(backend) {}

  void operator()() {
    if (game.roundNumber != round_) {
      round_ = game.roundNumber;
      buzzed_ = answered_ = false;
    }
    if (round_ < 1 || round_ > 10) return finishResult();
    const RoundPlan& p = plan[static_cast<std::size_t>(round_ - 1)];
    if (p.turn == Turn::nobody) return;
    if (!buzzed_ && game.roundPoints == p.points && arrangementShown()) {
      backend_.keyAt(backend_.tick(), std::to_string(p.player));
      buzzed_ = true;
    } else if (buzzed_ && !answered_ && console.cursorVisible()) {
      answer(p.turn);
      answered_ = true;
    }
  }

 private:
  void answer(Turn turn) {
    double at = backend_.tick() + 1;
    if (turn == Turn::dialogThenRight) {
      backend_.keyAt(at, "\x1b");
      backend_.keyAt(at + 2, "N");
      at += 4;
    }
    if (turn == Turn::wrong) backend_.typeAt(at, "NEE\r");
    if (turn == Turn::right || turn == Turn::dialogThenRight)
      backend_.typeAt(at, game.currentWord + "\r");
  }

  // Until the first step the word area is blank and roundPoints still holds the last round's.
  static bool arrangementShown() {
    for (int column = 1; column <= screenColumns; ++column)
      if (console.readChar(9, column) != ' ') return true;
    return false;
  }

  void finishResult() {
    if (resultClosed_ || console.readChar(12, 37) != 'U' || console.readChar(12, 43) != 'G') return;
    backend_.keyAt(backend_.tick() + 1, " ");
    resultClosed_ = true;
  }

  VirtualBackend& backend_;
  int round_ = 0;
  bool buzzed_ = false, answered_ = false, resultClosed_ = false;
};

// The program's state as start-up leaves it, once: the words and the font.
void prepareGames() {
  shell = ShellState{};
  shell.videoSegment = colorSegment;
  game = GameState{};
  game.wordCount = 775;
  game.roundsPerGame = 10;
  loadWordList();
  initBlockFont();
}

// One three-player game to its result screen; its CPU seconds, or a negative number when it did
// not play as planned.
double playScriptedGame(std::uint32_t seed) {
  VirtualBackend backend(true, seed);
  backend.keepRecords(false);
  console.attach(backend);
  int errors = 0;
  console.setErrorTrap([&] { ++errors; });
  ScriptedPlayers players(backend);
  backend.onPresent([&] { players(); });
  game.playerCount = 3;
  game.gameAborted = 0;

  timespec start{}, end{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
  try {
    playGame();
  } catch (const ScriptEnd&) {
    return -1;
  }
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
  bool played =
      game.roundNumber == 11 && errors == 0 &&
      std::equal(plannedTotals.begin() + 1, plannedTotals.end(), game.totalScore.begin() + 1);
  if (!played) return -1;
  return static_cast<double>(end.tv_sec - start.tv_sec) +
         static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
}

void wholeGameCpu() {
  prepareGames();
  constexpr int runs = 9;
  std::vector<double> cpu;
  for (int run = 0; run < runs; ++run) {
    double used = playScriptedGame(static_cast<std::uint32_t>(run + 1));
    if (used < 0) {
      unmeasured("CPU of a 10-round three-player game", "the script did not play as planned");
      return;
    }
    cpu.push_back(used);
  }
  figure("CPU of a 10-round three-player game (median of " + std::to_string(runs) + ")",
         1000 * median(cpu), "ms", 50);
}

bool playScriptedGames(std::uint32_t firstSeed, int count) {
  for (std::uint32_t seed = firstSeed; seed < firstSeed + static_cast<std::uint32_t>(count); ++seed)
    if (playScriptedGame(seed) < 0) return false;
  return true;
}

// The peak of ten games is what a game needs (measured from a reset, which may fall where the
// allocator has just given memory back); growth is what a hundred more add to it.
void hundredGames() {
  prepareGames();
  statusKb("self", "VmHWM");  // the reading's own first run touches pages too
  std::ofstream clearRefs("/proc/self/clear_refs");
  clearRefs << "5";  // starts the peak over from what is resident now
  clearRefs.close();
  if (!clearRefs) {
    unmeasured("memory growth over 100 games", "the peak cannot be reset here");
    return;
  }
  bool played = playScriptedGames(1000, 10);
  long before = statusKb("self", "VmHWM");
  played = played && playScriptedGames(2000, 100);
  if (!played) {
    unmeasured("memory growth over 100 games", "a game did not play as planned");
    return;
  }
  figure("memory growth over 100 games (peak RSS)",
         static_cast<double>(statusKb("self", "VmHWM") - before), "kB", 0);
}

RegisterBenchmark terminalBenchmark("game: the reveal and the answer field on a terminal",
                                    gameOnATerminal);
RegisterBenchmark bytesBenchmark("game: the reveal's bytes over fixed words on a terminal",
                                 revealBytesOverWords);
RegisterBenchmark cpuBenchmark("game: a whole game on the virtual console", wholeGameCpu);
RegisterBenchmark memoryBenchmark("game: a hundred games on the virtual console", hundredGames);

}  // namespace
