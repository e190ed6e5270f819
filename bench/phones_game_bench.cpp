// The real letterhutsels with --phones, all on 127.0.0.1: what the menu costs with the hub
// listening and no phone, how soon a phone's seat stands on the join screen (the hub's wake ends
// the screen's wait: the terminal's eventfd, the window's event), how soon a phone's buzz opens
// the answer field on the screen, and (bench/phones_reconnect.js, in headless chromium) how soon
// a phone that lost the network for 10 s is back in its seat with its field.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "join_card.h"
#include "process_stats.h"
#include "pty_terminal.h"
#include "report.h"
#include "sound_systems.h"
#include "test_phone.h"
#include "window_program.h"

namespace {

using Clock = std::chrono::steady_clock;

const Launch withPhones{.arguments = {"--terminal", "--phones=0", "--phones-bind=127.0.0.1"}};
constexpr int buzzRuns = 25;

std::optional<JoinCard> readJoinScreen(PtyTerminal& terminal) {
  if (!terminal.waitForText("SPELEN MET TELEFOONS")) return std::nullopt;
  return joinCardIn(terminal.screen());
}

void menuAtRest() {
  withEachSoundSystem("menu at rest 20 s, --phones, no phone", [](const SoundSystem& sound,
                                                                  const std::string& what) {
    Launch launch = withPhones;
    launch.environment = sound.environment();
    PtyTerminal terminal(launch);
    if (!readJoinScreen(terminal)) return unmeasured(what, "no join screen");
    terminal.send("\r");
    if (!terminal.waitForTextAt(20, 30, "Kies een mogelijkheid"))
      return unmeasured(what, "no menu");
    terminal.settle(3s);
    ProcessSample before = sampleProcess(terminal.pid());
    terminal.settle(20s);
    reportUsage(what, usageBetween(before, sampleProcess(terminal.pid())), 0.05, 2);
    terminal.send("9");
    terminal.waitForExit();
  });
}

constexpr int seatRuns = 15;

// Each run a new phone takes seat 1; the time from its seat's answer until the join screen
// writes the seat taken, then the host frees the seat again. `shows(taken)` waits until the join
// screen writes seat 1 taken or free; `freeSeatOne` sends "1" and then Delete.
template <class Shows, class Free>
std::vector<double> seatToScreen(const JoinCard& card, Shows shows, Free freeSeatOne) {
  std::vector<double> ms;
  for (int run = 0; run < seatRuns; ++run) {
    try {
      phones::TestPhone phone(card.port);
      phone.send("join " + card.code + " 1");
      if (!phone.receive("seat")) continue;
      auto start = Clock::now();
      if (!shows(true)) continue;
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      freeSeatOne();
      if (!shows(false)) break;
    } catch (const std::exception&) {
      break;
    }
  }
  return ms;
}

void reportSeats(const std::string& what, std::vector<double> ms) {
  if (ms.size() < seatRuns / 2) return unmeasured(what, "too few seats were shown");
  std::sort(ms.begin(), ms.end());
  reading(what + ", p50", ms[ms.size() / 2], "ms");
  figure(what + ", p95", ms[static_cast<std::size_t>(0.95 * (ms.size() - 1))], "ms", 100);
}

void seatOnTheTerminal() {
  PtyTerminal terminal(withPhones);
  auto card = readJoinScreen(terminal);
  if (!card) return unmeasured("a phone's seat on the terminal's join screen", "no join screen");
  reportSeats("a phone's seat on the terminal's join screen",
              seatToScreen(
                  *card,
                  [&](bool taken) {
                    return terminal.waitForTextAt(12, 40,
                                                  taken ? "Speler 1: telefoon" : "Speler 1: vrij");
                  },
                  [&] {
                    terminal.send("1");
                    terminal.press(VTERM_KEY_DEL);
                  }));
  terminal.send("\r9");
}

void seatInTheWindow() {
  const std::string what = "a phone's seat on the window's join screen";
  VirtualDisplay display(1920, 1080);
  WindowProgram program(
      display,
      {.arguments = {"--window", "--phones=0", "--phones-bind=127.0.0.1"}, .withPanel = true});
  if (!program.waitForWindow() || !program.waitForTextAt(1, 27, "SPELEN MET TELEFOONS"))
    return unmeasured(what, "no join screen");
  auto card = joinCardIn(program.lastScreenText());
  if (!card) return unmeasured(what, "no address on the join screen");
  reportSeats(what, seatToScreen(
                        *card,
                        // One cell read alone: "t" of "telefoon" or "v" of "vrij".
                        [&](bool taken) {
                          auto until = Clock::now() + 5s;
                          while (Clock::now() < until) {
                            auto cell = program.cellNow(12, 50);
                            if (cell && cell->code == (taken ? 't' : 'v')) return true;
                            std::this_thread::sleep_for(1ms);
                          }
                          return false;
                        },
                        [&] { program.pressKeys("1 Delete"); }));
  program.pressKeys("Return 9");
  program.waitForExit();
}

bool buzzOpen(const std::string& state) {
  return state.find("\"screen\":\"round\"") != std::string::npos &&
         state.find("\"buzz\":true") != std::string::npos;
}

// A one-player game per sample: the phone's buzz as soon as the round takes one, until the
// answer field stands on the screen (the cursor shows in it); then Escape and J.
std::optional<double> buzzToField(PtyTerminal& terminal, phones::TestPhone& phone) {
  terminal.send("1");
  if (!terminal.waitForTextAt(20, 30, "Kies het aantal spelers")) return std::nullopt;
  terminal.send("1");
  auto until = Clock::now() + 5s;
  while (Clock::now() < until) {
    auto state = phone.receive("state", 1s);
    if (!state || !buzzOpen(*state)) continue;
    auto start = Clock::now();
    phone.send("buzz " + std::to_string(phone.nowMs()));
    if (!terminal.waitFor([&] { return terminal.cursorVisible(); })) return std::nullopt;
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    terminal.send("\x1b");
    if (!terminal.waitForText("Spel afbreken?")) return std::nullopt;
    terminal.send("J");
    if (!terminal.waitForTextAt(20, 30, "Kies een mogelijkheid")) return std::nullopt;
    return ms;
  }
  return std::nullopt;
}

void buzzLatency() {
  const std::string what = "buzz to the answer field on the screen";
  PtyTerminal terminal(withPhones);
  auto card = readJoinScreen(terminal);
  if (!card) return unmeasured(what, "no join screen");
  std::unique_ptr<phones::TestPhone> phone;
  try {
    phone = std::make_unique<phones::TestPhone>(card->port);
  } catch (const std::exception& refused) {
    return unmeasured(what, refused.what());
  }
  phone->send("join " + card->code + " 0");
  if (!phone->receive("seat")) return unmeasured(what, "the phone got no seat");
  terminal.send("\r");
  if (!terminal.waitForTextAt(20, 30, "Kies een mogelijkheid")) return unmeasured(what, "no menu");
  std::vector<double> ms;
  for (int run = 0; run < buzzRuns; ++run)
    if (auto sample = buzzToField(terminal, *phone)) ms.push_back(*sample);
  if (ms.size() < buzzRuns / 2) return unmeasured(what, "too few buzzes came through");
  std::sort(ms.begin(), ms.end());
  auto at = [&](double share) { return ms[static_cast<std::size_t>(share * (ms.size() - 1))]; };
  reading(what + ", p50 (127.0.0.1, " + std::to_string(ms.size()) + " buzzes)", at(0.5), "ms");
  figure(what + ", p95", at(0.95), "ms", 150);
  terminal.send("9");
  terminal.waitForExit();
}

// The node script prints "what<TAB>value<TAB>unit" lines: the median, and the worst against the
// goal.
void reconnect() {
  const std::string what = "reconnect after 10 s of lost network";
  std::string command = "LH_PTY_HOST='" LH_PTY_HOST "' LH_WEB_SITE='" LH_SOURCE_DIR
                        "/build-web' node '" LH_SOURCE_DIR "/bench/phones_reconnect.js'";
  std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
  char name[128], unit[16];
  double value = 0;
  int figures = 0;
  while (out && std::fscanf(out.get(), " %127[^\t]\t%lf\t%15s", name, &value, unit) == 3) {
    if (std::string(name).find("(worst") != std::string::npos)
      figure(name, value, unit, 2000);
    else
      reading(name, value, unit);
    ++figures;
  }
  int status = out ? pclose(out.release()) : -1;
  if (figures == 0 || status != 0)
    unmeasured(what, "the browser's script failed (exit " + std::to_string(status) +
                         "; its error is above; it needs make web, chromium and npm ci in "
                         "tests/web)");
}

const RegisterBenchmark rest("phones: the menu with --phones", menuAtRest);
const RegisterBenchmark seatTerminal("phones: a seat on the terminal", seatOnTheTerminal);
const RegisterBenchmark seatWindow("phones: a seat in the window", seatInTheWindow);
const RegisterBenchmark buzz("phones: a phone's buzz", buzzLatency);
const RegisterBenchmark back("phones: a phone back after a lost network", reconnect);

}  // namespace
