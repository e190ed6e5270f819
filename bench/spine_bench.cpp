// The real letterhutsels on a pseudo-terminal: how soon the title screen and menu stand, what the
// menu costs while it waits for a key, and the most memory the program ever held.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process_stats.h"
#include "pty_terminal.h"
#include "report.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view prompt = "Kies een mogelijkheid";
constexpr int startRuns = 15;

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

void menuAtRest() {
  PtyTerminal terminal;
  if (!menuComplete(terminal, 5s)) {
    unmeasured("CPU while the menu waits 10 s", "the menu did not appear");
    return;
  }
  std::string process = "/proc/" + std::to_string(terminal.pid());
  std::string wholeProcess = process + "/stat";
  std::string mainThread = process + "/task/" + std::to_string(terminal.pid()) + "/stat";
  double processBefore = cpuSeconds(wholeProcess), mainBefore = cpuSeconds(mainThread);
  auto start = Clock::now();
  terminal.settle(10s);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  auto share = [&](double used) { return 100 * used / seconds; };
  figure("CPU while the menu waits 10 s (share of one core)",
         share(cpuSeconds(wholeProcess) - processBefore), "%", 0.5);
  // Without the speaker's audio thread: the console and the terminal alone.
  figure("  of it the main thread", share(cpuSeconds(mainThread) - mainBefore), "%", 0.5);
  figure("peak resident memory (VmHWM)",
         static_cast<double>(statusKb(std::to_string(terminal.pid()), "VmHWM")) / 1024, "MB", 16);
  terminal.send("9");
  terminal.waitForExit();
}

RegisterBenchmark startBenchmark("spine: start-up on a terminal", startToMenu);
RegisterBenchmark restBenchmark("spine: menu at rest on a terminal", menuAtRest);

}  // namespace
