// letterhutsels: the game on the terminal it is started from, or in a window of its own.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

#include "console/console.h"
#include "platform/speaker/speaker.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/window/window_backend.h"
#include "shell/start_up.h"

#ifndef LH_VERSION
#define LH_VERSION "unknown"
#endif

namespace {

constexpr const char* help =
    "Gebruik: letterhutsels [--window | --terminal]\n"
    "Een Nederlands woordspel voor 1 tot 3 spelers, in een eigen venster of in een terminal\n"
    "van minstens 80 x 25.\n"
    "Raad het woord uit de door elkaar gehusselde letters: speler 1 drukt op 1 of spatie,\n"
    "speler 2 op 2 of Enter, speler 3 op 3 of Tab, en tikt dan het woord in. Escape breekt\n"
    "het spel af. Zie ook: man 6 letterhutsels.\n"
    "\n"
    "  --window    in een eigen venster, met het lettertype en de kleuren van de pc\n"
    "  --terminal  in de terminal, ook als er een grafisch scherm is\n"
    "  --help      deze uitleg\n"
    "  --version   het versienummer\n";

// The game takes no arguments; these two are what every program answers.
int answerCommandLine(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(help, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("letterhutsels " LH_VERSION);
    return 0;
  }
  std::fprintf(stderr, "letterhutsels: onbekend argument '%s'; zie 'letterhutsels --help'\n",
               argv[1]);
  return 2;
}

enum class Platform { terminal, window };

// --window and --terminal choose. Without them the terminal, unless the program was started away
// from any terminal (from the desktop's menu) and a graphical display is there.
std::optional<Platform> choosePlatform(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--window") == 0) return Platform::window;
  if (argc == 2 && std::strcmp(argv[1], "--terminal") == 0) return Platform::terminal;
  if (argc > 1) return std::nullopt;
  auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
  bool display = set("DISPLAY") || set("WAYLAND_DISPLAY");
  return !isatty(STDIN_FILENO) && display ? Platform::window : Platform::terminal;
}

template <class PlatformBackend>
int play(PlatformBackend& backend) {
  if (auto refusal = backend.open()) {
    std::fprintf(stderr, "letterhutsels: %s\n", refusal->c_str());
    return 1;
  }
  try {
    console.attach(backend);
    startUp();
  } catch (const ProgramEnd& end) {
    backend.close();
    return end.status;
  } catch (const std::exception& error) {
    backend.close();
    std::fprintf(stderr, "letterhutsels: %s\n", error.what());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  auto platform = choosePlatform(argc, argv);
  if (!platform) return answerCommandLine(argc, argv);
  Speaker speaker;
  if (*platform == Platform::window) {
    WindowBackend backend(speaker);
    return play(backend);
  }
  TerminalBackend backend(speaker);
  return play(backend);
}
