// The real letterhutsels on a pseudo-terminal: how soon the title screen and menu stand, what the
// menu costs while it waits for a key with a real sound server and with SDL's disk driver, and the
// most memory the program ever held.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "process_stats.h"
#include "pty_terminal.h"
#include "report.h"
#include "sound_systems.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view prompt = "Kies een mogelijkheid";
constexpr int startRuns = 15;
constexpr auto settling = 3s;  // the start's work and a fresh sound server's first stream
constexpr auto restTime = 20s;

// The whole screen is there: the frame's last row, the banner, the maker line and the menu.
bool menuComplete(PtyTerminal& terminal, std::chrono::milliseconds timeout) {
  return terminal.waitForTextAt(20, 30, prompt, timeout) &&
         terminal.waitForTextAt(24, 79, "░", timeout) &&
         terminal.waitForTextAt(17, 31, "9. Einde programma", timeout);
}

void startToMenu() {
  std::vector<double> milliseconds;
  for (int run = 0; run < startRuns; ++run) {
    auto start = Clock::now();
    PtyTerminal terminal;
    if (!menuComplete(terminal, 5s)) {
      unmeasured("start to a complete title screen and menu", "the menu did not appear");
      return;
    }
    milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    terminal.send("9");
    terminal.waitForExit();
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  figure("start to a complete title screen and menu (median of " + std::to_string(startRuns) + ")",
         milliseconds[milliseconds.size() / 2], "ms", 50);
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
