// letterhutsels: the game on the terminal it is started from.
#include <cstdio>
#include <cstring>
#include <exception>

#include "console/console.h"
#include "platform/speaker/speaker.h"
#include "platform/terminal/standard_streams.h"
#include "platform/terminal/terminal_backend.h"
#include "shell/start_up.h"

#ifndef LH_VERSION
#define LH_VERSION "unknown"
#endif

namespace {

constexpr const char* help =
    "Gebruik: letterhutsels\n"
    "Een Nederlands woordspel voor 1 tot 3 spelers in een terminal van minstens 80 x 25.\n"
    "Raad het woord uit de door elkaar gehusselde letters: speler 1 drukt op 1 of spatie,\n"
    "speler 2 op 2 of Enter, speler 3 op 3 of Tab, en tikt dan het woord in. Escape breekt\n"
    "het spel af. Zie ook: man 6 letterhutsels.\n"
    "\n"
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

}  // namespace

int main(int argc, char** argv) {
  if (!openStandardStreams()) {
    std::fputs("letterhutsels: /dev/null kan niet worden geopend\n", stderr);
    return 1;
  }
  if (argc > 1) return answerCommandLine(argc, argv);
  Speaker speaker;
  TerminalBackend backend(speaker);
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
}
