// The real letterhutsels on a pseudo-terminal: how soon the title screen and menu stand, what the
// menu costs while it waits for a key with a real sound server and with SDL's disk driver, and the
// most memory the program ever held.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process_stats.h"
#include "pty_terminal.h"
#include "report.h"
#include "sound_systems.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view prompt = "Kies een mogelijkheid";
constexpr int startRuns = 15;
constexpr const char* vimProgram = "/usr/bin/vim";
constexpr auto settling = 3s;  // the start's work and a fresh sound server's first stream
constexpr auto restTime = 20s;

// The whole screen is there: the frame's last row, the banner, the maker line and the menu.
bool menuComplete(PtyTerminal& terminal, std::chrono::milliseconds timeout) {
  return terminal.waitForTextAt(20, 30, prompt, timeout) &&
         terminal.waitForTextAt(24, 79, "░", timeout) &&
         terminal.waitForTextAt(17, 31, "9. Einde programma", timeout);
}

// The time from the start of a process on a new pseudo-terminal until `complete` holds.
std::optional<double> startMilliseconds(const Launch& launch,
                                        const std::function<bool(PtyTerminal&)>& complete,
                                        std::string_view quit) {
  auto start = Clock::now();
  PtyTerminal terminal(launch);
  if (!complete(terminal)) return std::nullopt;
  double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  terminal.send(quit);
  terminal.waitForExit();
  return milliseconds;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Vim's first screen as it shows it without a file or settings: its intro over the empty lines.
bool vimScreenComplete(PtyTerminal& terminal) {
  return terminal.waitForText("VIM - Vi IMproved", 5s) && terminal.waitForTextAt(24, 1, "~", 5s);
}

// The game's start beside vim's, run for run, so that the machine's load weighs on both alike.
void startToMenu() {
  const std::string what = "start to a complete title screen and menu";
  bool vim = access(vimProgram, X_OK) == 0;
  Launch vimLaunch{.program = vimProgram};
  vimLaunch.arguments = {"-u", "NONE", "-i", "NONE", "-N", "-n"};
  std::vector<double> game, editor;
  for (int run = 0; run < startRuns; ++run) {
    std::optional<double> started = startMilliseconds(
        {}, [](PtyTerminal& terminal) { return menuComplete(terminal, 5s); }, "9");
    if (!started) {
      unmeasured(what, "the menu did not appear");
      return;
    }
    game.push_back(*started);
    if (!vim) continue;
    std::optional<double> vimStarted = startMilliseconds(vimLaunch, vimScreenComplete, ":qa!\r");
    if (!vimStarted) {
      unmeasured("vim's start to its first screen", "vim's screen did not appear");
      vim = false;
      continue;
    }
    editor.push_back(*vimStarted);
  }
  figure(what + " (median of " + std::to_string(startRuns) + ")", median(game), "ms", 50);
  if (!vim) {
    unmeasured(what + " / vim's start to its first screen",
               std::string(vimProgram) + " is missing");
    return;
  }
  reading("vim's start to its first screen (median, the same runs)", median(editor), "ms");
  figure(what + " / vim's start to its first screen", median(game) / median(editor), "", 1.5);
}

// With each sound system: a desktop's sound server is what makes silence cost, or not.
void menuAtRest() {
  withEachSoundSystem("menu at rest 20 s", [](const SoundSystem& sound, const std::string& what) {
    sound.reportServerAlone(what, restTime / 2);
    PtyTerminal terminal({.environment = sound.environment()});
    if (!menuComplete(terminal, 5s)) {
      unmeasured(what, "the menu did not appear");
      return;
    }
    terminal.settle(settling);
    SoundSystem::Sample before = sound.sample(terminal.pid());
    terminal.settle(restTime);
    sound.reportUsage(what, before, sound.sample(terminal.pid()), {0.05, 2, 0.05, 3});
    reading("  sound device open meanwhile (1 yes, 0 no)", sound.deviceOpen(terminal.pid()), "");
    figure("  peak resident memory (VmHWM)",
           static_cast<double>(statusKb(std::to_string(terminal.pid()), "VmHWM")) / 1024, "MB", 16);
    terminal.send("9");
    terminal.waitForExit();
  });
}

RegisterBenchmark startBenchmark("spine: start-up on a terminal", startToMenu);
RegisterBenchmark restBenchmark("spine: menu at rest on a terminal", menuAtRest);

}  // namespace
