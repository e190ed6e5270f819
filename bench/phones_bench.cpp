// The phones' hub: how fair the buzz race is over real delayed links, what a crowd of phones and
// connection attempts does to the game thread, and how often the hub's thread wakes.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "buzz_races.h"
#include "net_lab.h"
#include "phones/hub.h"
#include "process_stats.h"
#include "report.h"

namespace {

using namespace std::chrono_literals;
using phones::Clock;

constexpr int racesPerGap = 200;

// Both phones on links of the same profile, so that each race is as likely to go either way.
void fairness() {
  const char* profiles[][2] = {
      {"3+1U", "3 +- 1 ms"}, {"20+10U", "20 +- 10 ms"}, {"50+25U", "50 +- 25 ms"}};
  if (auto why = phones::NetLab::unavailable()) {
    unmeasured("fairness over delayed links", *why);
    return;
  }
  for (auto [delay, name] : profiles) {
    phones::NetLab lab({delay, delay});
    phones::BuzzRaces races(lab);
    for (int gap : {5, 10}) {
      phones::BuzzRaces::Tally tally = races.run(racesPerGap, std::chrono::milliseconds(gap));
      double right = 100.0 * tally.right / racesPerGap;
      std::string what = std::string("links ") + name + ", presses " + std::to_string(gap) +
                         " ms apart: earlier wins";
      if (gap == 10)
        figure(what, right, "%", 99, false);
      else
        reading(what, right, "%");
      if (tally.undecided) reading("  races without a winner", tally.undecided, "");
    }
  }
}

std::uint16_t portOf(const phones::Hub& hub) {
  const std::string address = hub.address();
  return static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
}

// The page of a reveal at `step`: every 8th tick (as a reveal step comes) 80 cells change, as
// the big letters of a step change about that many.
ScreenCells revealPage(int step) {
  ScreenCells cells;
  cells.fill(0x0720);
  for (int i = 0; i < 80; ++i)
    cells[static_cast<std::size_t>(400 + (step / 8 % 10) * 80 + i)] = 0x0EDB;
  return cells;
}

// The game thread's steps, one a clock tick as the reveal polls: how late each one starts, and
// how long the hub's calls take in it.
struct Steps {
  std::vector<double> lateMs, callMs;
};
Steps gameSteps(phones::Hub& hub, std::chrono::seconds length) {
  Steps steps;
  phones::Phase phase;
  phase.screen = phones::Phase::Screen::round;
  phase.players = 3;
  phase.buzzOpen = true;
  phase.round = 1;
  const auto tick =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / 18.2065));
  Clock::time_point due = Clock::now() + tick;
  const Clock::time_point end = Clock::now() + length;
  for (int step = 0; Clock::now() < end; ++step) {
    std::this_thread::sleep_until(due);
    Clock::time_point woke = Clock::now();
    steps.lateMs.push_back(std::chrono::duration<double, std::milli>(woke - due).count());
    phase.points = 30 - step / 40 % 30;  // a new arrangement every 40 ticks: the phones are told
    hub.publish(phase);
    hub.show(revealPage(step), {}, false, step / 18.2065);  // the viewers are sent the change
    std::vector<std::string> keys;
    hub.takeKeys(keys);
    steps.callMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - woke).count());
    due += tick;
  }
  return steps;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * (values.size() - 1))];
}

// The crowd in a process of its own (phones_crowd): 3 players and 16 spectators that stay, and
// 50 connection attempts a second, for `seconds`. Returns its output, read as it comes.
struct Crowd {
  FILE* pipe;
  Crowd(const phones::Hub& hub, int players, int spectators, int attempts, int seconds,
        int viewers = 0)
      : pipe(popen((std::string(LH_PHONE_CROWD) + " " + std::to_string(portOf(hub)) + " " +
                    hub.roomCode() + " " + std::to_string(players) + " " +
                    std::to_string(spectators) + " " + std::to_string(attempts) + " " +
                    std::to_string(seconds) + " " + std::to_string(viewers))
                       .c_str(),
                   "r")) {}
  ~Crowd() {
    if (pipe) pclose(pipe);
  }
  int next(const char* word) {  // the number after `word` on the crowd's next line
    char line[128];
    int value = -1;
    if (pipe && std::fgets(line, sizeof line, pipe))
      std::sscanf(line + std::strlen(word), "%d", &value);
    return value;
  }
};

void capacity() {
  phones::Hub hub({.bindAddress = "127.0.0.1", .port = 0}, [] {});
  Steps quiet = gameSteps(hub, 5s);
  Crowd crowd(hub, 3, 16, 50, 17, 16);
  reading("phones and viewers joined (3 players, 16 spectators, 16 viewers)", crowd.next("joined"),
          "");
  ProcessSample before = sampleProcess(getpid());
  Steps loaded = gameSteps(hub, 10s);
  ProcessSample after = sampleProcess(getpid());
  reading("connection attempts a second meanwhile", crowd.next("attempts") / 17.0, "/s");
  figure("game steps with them: p99 lateness", percentile(loaded.lateMs, 0.99), "ms", 1);
  reading("game steps with them: most lateness", percentile(loaded.lateMs, 1), "ms");
  reading("game steps without phones: p99 lateness", percentile(quiet.lateMs, 0.99), "ms");
  figure("hub calls in a game step with them (most)", percentile(loaded.callMs, 1), "ms", 1);
  for (const auto& thread : usageBetween(before, after).threads)
    if (thread.name == "phones")
      reading("hub's thread with them: CPU, share of one core", thread.cpuPercent, "%");
}

// Twenty viewers and nothing else: how much later a step comes for them.
void viewers() {
  phones::Hub hub({.bindAddress = "127.0.0.1", .port = 0}, [] {});
  Steps quiet = gameSteps(hub, 5s);
  constexpr int seconds = 16;
  Crowd crowd(hub, 0, 0, 0, seconds, 20);
  reading("viewers joined", crowd.next("joined"), "");
  Steps watched = gameSteps(hub, 10s);
  figure("game steps with 20 viewers: p99 lateness beyond that without",
         percentile(watched.lateMs, 0.99) - percentile(quiet.lateMs, 0.99), "ms", 1);
  crowd.next("attempts");
  reading("bytes a second to each viewer, a step of 80 cells every 8 ticks",
          crowd.next("viewer bytes") / 20.0 / seconds, "B/s");
}

double hubThreadWakeups(std::chrono::seconds length) {
  ProcessSample before = sampleProcess(getpid());
  std::this_thread::sleep_for(length);
  for (const auto& thread : usageBetween(before, sampleProcess(getpid())).threads)
    if (thread.name == "phones") return thread.wakeupsPerSecond;
  return 0;
}

void wakeups() {
  phones::Hub hub({.bindAddress = "127.0.0.1", .port = 0}, [] {});
  std::this_thread::sleep_for(500ms);
  figure("hub's thread with no phone: wakeups a second", hubThreadWakeups(10s), "/s", 0);
  Crowd crowd(hub, 3, 0, 0, 13);
  crowd.next("joined");
  std::this_thread::sleep_for(1s);  // past the first quick pings
  reading("hub's thread with three phones: wakeups a second", hubThreadWakeups(10s), "/s");
}

RegisterBenchmark fairBuzzing("phones: fair buzzing over delayed links", fairness);
RegisterBenchmark crowdOfPhones("phones: a crowd of phones and the game thread", capacity);
RegisterBenchmark idleHub("phones: wakeups of the hub's thread", wakeups);
RegisterBenchmark manyViewers("phones: twenty viewers and the game thread", viewers);

}  // namespace
