// The real letterhutsels in a window on a virtual display (Xvfb), on each way of drawing it: the
// one the window chooses itself (here, without a GPU, the software one) and OpenGL asked for by
// name, beside it without goals of its own. For each: how soon the first complete frame stands
// after the start, the memory, libraries and threads it takes, what the menu, the reveal and the
// open answer field (its cursor blinking) cost, and how soon a key's letter stands in the field's
// pixels.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "process_stats.h"
#include "report.h"
#include "window_program.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view prompt = "Kies een mogelijkheid";
constexpr int startRuns = 7;
constexpr int latencySamples = 20;
constexpr auto typingPause = 150ms;

struct DrawingPath {
  std::string name;
  std::vector<std::string> environment;
  bool goals;  // the goals are for the way the window chooses; the other is shown beside it
};

void result(const DrawingPath& path, const std::string& what, double value, const std::string& unit,
            double goal) {
  if (path.goals)
    figure(what, value, unit, goal);
  else
    reading(what, value, unit);
}

void usageResult(const DrawingPath& path, const std::string& what, const Usage& usage,
                 double cpuGoal) {
  if (path.goals) {
    reportUsage(what, usage, cpuGoal);
    return;
  }
  reading(what + ": CPU, share of one core", usage.whole.cpuPercent, "%");
  reading(what + ": wakeups a second", usage.whole.wakeupsPerSecond, "/s");
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool menuComplete(WindowProgram& program) {
  return program.waitForWindow() && program.waitForTextAt(20, 30, prompt) &&
         program.waitForTextAt(24, 79, "░");
}

// The shared libraries a process has mapped, by file.
std::set<std::string> librariesOf(pid_t pid) {
  std::set<std::string> libraries;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    std::string file = line.substr(slash);
    if (file.find(".so") != std::string::npos) libraries.insert(file);
  }
  return libraries;
}

void whatItTakes(const DrawingPath& path, pid_t pid) {
  result(path, "peak resident memory (VmHWM)",
         static_cast<double>(statusKb(std::to_string(pid), "VmHWM")) / 1024, "MB", 40);
  std::set<std::string> libraries = librariesOf(pid);
  auto graphics = std::count_if(libraries.begin(), libraries.end(), [](const std::string& file) {
    return file.find("libGL") != std::string::npos || file.find("LLVM") != std::string::npos ||
           file.find("_dri.so") != std::string::npos;
  });
  reading("shared libraries mapped", static_cast<double>(libraries.size()), "");
  reading("of them OpenGL, DRI or LLVM", static_cast<double>(graphics), "");
  reading("threads", static_cast<double>(sampleProcess(pid).threads.size()), "");
}

void menuAtRest(const VirtualDisplay& display, const DrawingPath& path) {
  WindowProgram program(display, {.environment = path.environment});
  if (!menuComplete(program)) {
    unmeasured("CPU while the menu waits 20 s", "the menu did not appear");
    return;
  }
  ProcessSample before = sampleProcess(program.pid());
  std::this_thread::sleep_for(20s);
  usageResult(path, "menu at rest 20 s", usageBetween(before, sampleProcess(program.pid())), 0.5);
  whatItTakes(path, program.pid());
  program.pressKeys("9");
  program.waitForExit();
}

bool startOnePlayerGame(WindowProgram& program) {
  if (!menuComplete(program)) return false;
  program.pressKeys("1");
  if (!program.waitForTextAt(20, 30, "Kies het aantal spelers")) return false;
  program.pressKeys("1");
  return program.waitForTextAt(23, 68, "30");
}

// Five arrangements of the reveal, 29 to 24: about 11 s of block letters redrawn every 2.2 s.
void revealCost(WindowProgram& program, const DrawingPath& path) {
  if (!program.waitForTextAt(23, 68, "29")) {
    unmeasured("CPU during the reveal", "arrangement 29 did not come");
    return;
  }
  ProcessSample before = sampleProcess(program.pid());
  if (!program.waitForTextAt(23, 68, "24", 15s)) {
    unmeasured("CPU during the reveal", "arrangement 24 did not come");
    return;
  }
  usageResult(path, "reveal, 5 steps", usageBetween(before, sampleProcess(program.pid())), 0.6);
}

// Ten seconds of the 25 the field stays open: the cursor blinks, nothing else changes.
void answerFieldCost(WindowProgram& program, const DrawingPath& path) {
  ProcessSample before = sampleProcess(program.pid());
  std::this_thread::sleep_for(10s);
  usageResult(path, "answer field open 10 s, cursor blinking",
              usageBetween(before, sampleProcess(program.pid())), 1);
}

// A letter until it stands in the field's first cell, then Backspace until the cell is blank
// again, timed from the moment the key went to the X server.
void keyToPixels(WindowProgram& program, const DrawingPath& path) {
  std::vector<double> milliseconds;
  auto timed = [&](const std::string& key, ShownCell shows) {
    std::this_thread::sleep_for(typingPause);
    auto sent = Clock::now();
    if (!program.pressKeyNow(key)) return false;
    while (Clock::now() - sent < 1s) {
      auto cell = program.cellNow(21, 28);
      bool blankLike = cell && !cell->readable && shows.code == ' ';  // blank under the cursor
      if (cell && (*cell == shows || blankLike)) {
        milliseconds.push_back(1000 * seconds(Clock::now() - sent));
        return true;
      }
    }
    return false;
  };
  for (int i = 0; i < latencySamples / 2; ++i) {
    auto letter = static_cast<std::uint8_t>('A' + i % 26);
    std::string name(1, static_cast<char>(letter));
    if (!timed(name, asShown(letter, 0, 7)) || !timed("BackSpace", asShown(' ', 0, 7))) {
      unmeasured("key to pixels in the answer field", "a key did not show");
      return;
    }
  }
  result(path,
         "key to pixels in the answer field (median of " + std::to_string(latencySamples) + ")",
         median(milliseconds), "ms", 6);
  result(path, "key to pixels in the answer field (slowest)",
         *std::max_element(milliseconds.begin(), milliseconds.end()), "ms", 33);
}

void gameInAWindow(const VirtualDisplay& display, const DrawingPath& path) {
  WindowProgram program(display, {.environment = path.environment});
  if (!startOnePlayerGame(program)) {
    unmeasured("the game in a window", "the game did not start");
    return;
  }
  revealCost(program, path);
  program.pressKeys("1");
  if (!program.waitForTextAt(19, 26, "Speler 1")) {
    unmeasured("the answer field", "the field did not open");
    return;
  }
  answerFieldCost(program, path);
  keyToPixels(program, path);
}

// From the start of the process to the title screen and menu standing whole in the window. The
// first run warms the caches (the disk's, a shader cache) and is left out; it reads the whole
// menu, and what its last cells show, which the other runs then watch alone, a millisecond apart.
void startToFirstFrame(const VirtualDisplay& display, const DrawingPath& path) {
  constexpr std::pair<int, int> lastCells[] = {{20, 30}, {24, 79}, {2, 4}};
  std::vector<ShownCell> whole;
  auto menuShown = [&](WindowProgram& program) {
    for (std::size_t i = 0; i < whole.size(); ++i) {
      auto cell = program.cellNow(lastCells[i].first, lastCells[i].second);
      if (!cell) program.waitForWindow(0ms);  // the one found was made anew: find its successor
      if (cell != whole[i]) return false;
    }
    return true;
  };
  std::vector<double> milliseconds;
  for (int run = 0; run <= startRuns; ++run) {
    auto start = Clock::now();
    WindowProgram program(display, {.environment = path.environment});
    bool complete = run == 0 ? menuComplete(program) : program.waitForWindow();
    if (run == 0)
      for (auto [row, column] : lastCells) whole.push_back(program.lastScreen().cell(row, column));
    while (run > 0 && complete && !menuShown(program)) {
      complete = Clock::now() - start < 5s;
      std::this_thread::sleep_for(1ms);
    }
    if (!complete) {
      unmeasured("start to the first complete frame", "the menu did not appear");
      return;
    }
    if (run > 0) milliseconds.push_back(1000 * seconds(Clock::now() - start));
    program.pressKeys("9");
    program.waitForExit();
  }
  result(path,
         "start to the first complete frame, warm (median of " + std::to_string(startRuns) + ")",
         median(milliseconds), "ms", 100);
}

void windowBenchmarks() {
  VirtualDisplay display;
  if (display.name().empty()) {
    unmeasured("the window", "Xvfb did not start");
    return;
  }
  const DrawingPath paths[] = {
      {"drawn as the window chooses (no GPU here)", {}, true},
      {"beside it, OpenGL asked for by name (SDL_RENDER_DRIVER=opengl: Mesa's llvmpipe here)",
       {"SDL_RENDER_DRIVER=opengl"},
       false},
  };
  for (const DrawingPath& path : paths) {
    std::printf(" %s\n", path.name.c_str());
    startToFirstFrame(display, path);
    menuAtRest(display, path);
    gameInAWindow(display, path);
  }
}

RegisterBenchmark windowBenchmark("window: start, memory, menu, reveal, answer field under Xvfb",
                                  windowBenchmarks);

}  // namespace
