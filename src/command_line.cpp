#include "command_line.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#ifndef LH_VERSION
#define LH_VERSION "unknown"
#endif

namespace {

constexpr int usageError = 2;

struct Option {
  const char* name;
  const char* explanation;
  std::string (*answer)();  // null for the choice of a screen
  Platform platform = Platform::terminal;
};

std::string help();

std::string version() {
  return "letterhutsels " LH_VERSION "\n";
}

constexpr Option options[] = {
    {"--window", "in een eigen venster, met het lettertype en de kleuren van de pc", nullptr,
     Platform::window},
    {"--terminal", "in de terminal, ook als er een grafisch scherm is", nullptr,
     Platform::terminal},
    {"--help", "deze uitleg", help},
    {"--version", "het versienummer", version},
};

std::string usage() {
  std::string line = "Gebruik: letterhutsels [";
  for (const Option& option : options)
    line += std::string(&option == options ? "" : " | ") + option.name;
  return line + "]\n";
}

constexpr const char* about =
    "Een Nederlands woordspel voor 1 tot 3 spelers, in een eigen venster of in een terminal\n"
    "van minstens 80 x 25.\n"
    "Raad het woord uit de door elkaar gehusselde letters: speler 1 drukt op 1 of spatie,\n"
    "speler 2 op 2 of Enter, speler 3 op 3 of Tab, en tikt dan het woord in. Escape breekt\n"
    "het spel af. Zie ook: man 6 letterhutsels.\n\n";

std::string help() {
  std::string text = usage() + about;
  for (const Option& option : options) {
    std::string name = option.name;
    text += "  " + name + std::string(12 - name.size(), ' ') + option.explanation + "\n";
  }
  return text;
}

// All of it reaches stdout, or the program says why not.
int print(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "letterhutsels: schrijffout: %s\n", std::strerror(errno));
  return 1;
}

// Where the player started the game from: a terminal, or the desktop's menu.
Platform platformByStart() {
  auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
  bool display = set("DISPLAY") || set("WAYLAND_DISPLAY");
  return !isatty(STDIN_FILENO) && display ? Platform::window : Platform::terminal;
}

}  // namespace

CommandLine readCommandLine(int argc, char** argv) {
  std::optional<Platform> chosen;
  for (int i = 1; i < argc; ++i) {
    const Option* known = nullptr;
    for (const Option& option : options)
      if (std::strcmp(argv[i], option.name) == 0) known = &option;
    if (!known) {
      std::fprintf(stderr, "letterhutsels: onbekend argument '%s'\n%s", argv[i], usage().c_str());
      return {usageError};
    }
    if (known->answer) return {print(known->answer())};
    chosen = known->platform;
  }
  return {-1, chosen.value_or(platformByStart())};
}
