// letterhutsels: the game on the terminal it is started from, or in a window of its own; with
// --phones, the players' phones join it as buzzers and browsers show its screen at /scherm; with
// --words, on the players' own words.
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "command_line.h"
#include "game/word_entry.h"
#include "party/hub_desk.h"
#include "party/panel_follower.h"
#include "party/phone_keys.h"
#include "party/phones_panel.h"
#include "party/viewer_feed.h"
#include "phones/room_store.h"
#include "platform/speaker/speaker.h"
#include "platform/standard_streams.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/window_module.h"
#include "shell/failure_screen.h"
#include "shell/join_screen.h"
#include "shell/program_run.h"
#include "words/own_words.h"

namespace {

using Notes = NotesToViewers<phones::Hub>;

int refuse(const std::string& why) {
  std::fprintf(stderr, "letterhutsels: %s\n", why.c_str());
  return 1;
}

// Opens `screen` and runs the game (or `body`) on `keys`: the screen itself, or the screen with
// the phones.
int openAndRun(PlatformBackend& screen, Backend& keys,
               const std::function<void()>& body = startUp) {
  if (auto refusal = screen.open()) return refuse(*refusal);
  return runProgram(keys, body);
}

// The hub listens before the screen opens, so that a port in use is told on a plain stderr; the
// screen then says it too, for a game started from the desktop's menu, and the program ends.
int playWithPhones(PlatformBackend& screen, Notes& notes, phones::HubOptions options) {
  screen.enableWake();
  // A port of its own choosing is one the phones cannot come back to: nothing to keep for them.
  if (options.port != 0) options.roomFile = phones::defaultRoomFile(options.port);
  std::optional<phones::Hub> hub;
  std::optional<HubDesk> desk;
  try {
    hub.emplace(options, [&screen] { screen.wake(); });
    desk.emplace(*hub);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "letterhutsels: %s\n", error.what());
    std::string said = std::string("De telefoons kunnen niet meedoen: ") + error.what() + ".";
    int status = openAndRun(screen, screen, [&said] { showFailure(said); });
    return status == 0 ? 1 : status;
  }
  std::fprintf(stderr, "letterhutsels: telefoons op %s met de code %s\n", hub->address().c_str(),
               hub->roomCode().c_str());
  joinDesk = &*desk;
  // Before the screen opens, so that a window opens wide enough for the panel.
  screen.showSidePanel(phonesPanel(desk->card(), desk->seatsNow()));
  PanelFollower panel(*desk, [&screen](const SidePanel& cells) { screen.showSidePanel(cells); });
  ScreenToViewers<phones::Hub> shown(screen, *hub);
  PhoneKeys<phones::Hub> keys(shown, *hub, [&panel](double now) { return panel.look(now); });
  screen.onStandingStill([&keys](bool standing) { keys.setStandingStill(standing); });
  notes.attach(&*hub);
  int status = openAndRun(screen, keys);
  notes.attach(nullptr);
  screen.onStandingStill({});  // the screen is closed later, when the keys and the hub are gone
  joinDesk = nullptr;
  return status;
}

int play(PlatformBackend& screen, Notes& notes, const std::optional<phones::HubOptions>& phones) {
  if (phones) return playWithPhones(screen, notes, *phones);
  return openAndRun(screen, screen);
}

}  // namespace

int main(int argc, char** argv) {
  // First, while stdout is as it was given: a closed one must fail --help, not swallow it.
  CommandLine commandLine = readCommandLine(argc, argv);
  if (commandLine.status >= 0) return commandLine.status;
  if (!openStandardStreams()) {
    std::fputs("letterhutsels: /dev/null kan niet worden geopend\n", stderr);
    return 1;
  }
  // The list is read, and refused, before any screen opens.
  if (commandLine.wordsFile && !takeWordFile(*commandLine.wordsFile)) return 2;
  answerSeconds = commandLine.answerSeconds;
  Speaker speaker;
  Notes notes(speaker);  // the viewers hear what the speaker plays
  std::unique_ptr<PlatformBackend> screen;
  if (commandLine.platform == Platform::window) {
    std::string why;
    screen = openWindowModule(notes, why);
    if (!screen) return refuse(why);
  } else {
    screen = std::make_unique<TerminalBackend>(notes);
  }
  return play(*screen, notes, commandLine.phones);
}
