#include "command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef LH_VERSION
#define LH_VERSION "unknown"
#endif

namespace {

constexpr int usageError = 2;

struct Option {
  const char* name;
  const char* explanation;
  std::string (*answer)();
};

std::string help();

std::string version() {
  return "letterhutsels " LH_VERSION "\n";
}

constexpr Option options[] = {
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
    "Een Nederlands woordspel voor 1 tot 3 spelers in een terminal van minstens 80 x 25.\n"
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

}  // namespace

int answerCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const Option* known = nullptr;
    for (const Option& option : options)
      if (std::strcmp(argv[i], option.name) == 0) known = &option;
    if (!known) {
      std::fprintf(stderr, "letterhutsels: onbekend argument '%s'\n%s", argv[i], usage().c_str());
      return usageError;
    }
    return print(known->answer());
  }
  return -1;
}
