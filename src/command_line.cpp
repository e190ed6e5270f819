#include "command_line.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "words/own_words.h"

#ifndef LH_VERSION
#define LH_VERSION "unknown"
#endif

namespace {

constexpr int usageError = 2;

// What an option does to the command line with the value after its '=', if it has one; false
// when the value is not one it takes.
using Choice = bool (*)(CommandLine&, std::optional<std::string_view> value);

struct Option {
  const char* name;   // an option with a value is matched up to its '='
  const char* shown;  // as the help shows it
  const char* explanation;
  std::string (*answer)() = nullptr;
  std::optional<Platform> screen = {};
  Choice choose = nullptr;
  int (*answerWith)(std::string_view value) = nullptr;  // an answer about the value: the status
};

std::string help();
int checkWords(std::string_view path);

std::string version() {
  return "letterhutsels " LH_VERSION "\n";
}

// The phones' port unless one is asked for: 8021, or one of the next few when another program
// holds it.
constexpr int defaultPortsToTry = 10;

phones::HubOptions& phonesOf(CommandLine& line) {
  if (!line.phones) line.phones.emplace().portsToTry = defaultPortsToTry;
  return *line.phones;
}

bool choosePort(CommandLine& line, std::optional<std::string_view> value) {
  if (!value) {
    phonesOf(line);
    return true;
  }
  unsigned port = 0;
  const char* last = value->data() + value->size();
  auto [end, error] = std::from_chars(value->data(), last, port);
  if (value->empty() || error != std::errc() || end != last || port > 65535) return false;
  phonesOf(line).port = static_cast<std::uint16_t>(port);
  line.phones->portsToTry = 1;  // that port or none: the host has told the phones which
  return true;
}

bool chooseWords(CommandLine& line, std::optional<std::string_view> value) {
  if (!value || value->empty()) return false;
  line.wordsFile = *value;
  return true;
}

bool chooseAnswerTime(CommandLine& line, std::optional<std::string_view> value) {
  if (!value) return false;
  short seconds = 0;
  const char* last = value->data() + value->size();
  auto [end, error] = std::from_chars(value->data(), last, seconds);
  if (value->empty() || error != std::errc() || end != last || seconds < 10 || seconds > 120)
    return false;
  line.answerSeconds = seconds;
  return true;
}

bool chooseBind(CommandLine& line, std::optional<std::string_view> value) {
  if (!value || value->empty()) return false;
  phonesOf(line).bindAddress = *value;
  return true;
}

constexpr Option options[] = {
    {"--window", "--window", "in een eigen venster, met het lettertype en de kleuren van de pc",
     nullptr, Platform::window},
    {"--terminal", "--terminal", "in de terminal, ook als er een grafisch scherm is", nullptr,
     Platform::terminal},
    {"--phones",
     "--phones[=POORT]",
     "de spelers drukken en tikken op hun telefoon (zonder POORT 8021, 0: een vrije)",
     nullptr,
     {},
     choosePort},
    {"--phones-bind=",
     "--phones-bind=ADRES",
     "de telefoons op dit adres in plaats van dat van de standaardroute",
     nullptr,
     {},
     chooseBind},
    {"--words=",
     "--words=BESTAND",
     "de woorden uit dit tekstbestand, niet de ingebouwde: een woord per\n"
     "              regel of met komma's ertussen, 9 tot 12 letters, # voor commentaar",
     nullptr,
     {},
     chooseWords},
    {"--check-words=",
     "--check-words=BESTAND",
     "zegt wat er van de woorden in het bestand speelt, en welke OpenTaal\n"
     "              niet kent (een naam of een tikfout; Debian-pakket wdutch)",
     nullptr,
     {},
     nullptr,
     checkWords},
    {"--answer-time=",
     "--answer-time=SECONDEN",
     "zoveel seconden om het woord in te tikken, 10 tot 120 (anders 25)",
     nullptr,
     {},
     chooseAnswerTime},
    {"--help", "--help", "deze uitleg", help},
    {"--version", "--version", "het versienummer", version},
};

std::string usage() {
  return "Gebruik: letterhutsels [--window | --terminal] [--phones[=POORT]] "
         "[--phones-bind=ADRES]\n"
         "         letterhutsels [--help | --version]\n";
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
    std::string shown = option.shown;
    // A long name stands on a line of its own, the explanation below it in the column.
    text +=
        "  " + shown +
        (shown.size() < 12 ? std::string(12 - shown.size(), ' ') : "\n" + std::string(14, ' ')) +
        option.explanation + "\n";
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

// The report on stdout, what keeps the list from playing on stderr.
int checkWords(std::string_view path) {
  WordCheck check = checkWordFile(std::string(path));
  int written = print(check.out);
  std::fputs(check.err.c_str(), stderr);
  return written != 0 ? written : check.status;
}

// Where the player started the game from: a terminal, or the desktop's menu.
Platform platformByStart() {
  auto set = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
  bool display = set("DISPLAY") || set("WAYLAND_DISPLAY");
  return !isatty(STDIN_FILENO) && display ? Platform::window : Platform::terminal;
}

// The option `argument` names, and its value: what follows the '=', if there is one.
const Option* find(std::string_view argument, std::optional<std::string_view>& value) {
  for (const Option& option : options) {
    std::string_view name = option.name;
    if (name.ends_with('=')) name.remove_suffix(1);
    if (!argument.starts_with(name)) continue;
    std::string_view rest = argument.substr(name.size());
    if (rest.empty() ? !std::string_view(option.name).ends_with('=')
                     : rest[0] == '=' && (option.choose || option.answerWith)) {
      if (!rest.empty()) value = rest.substr(1);
      return &option;
    }
  }
  return nullptr;
}

int refuse(const char* what, const char* argument) {
  std::fprintf(stderr, "letterhutsels: %s '%s'\n%s", what, argument, usage().c_str());
  return usageError;
}

CommandLine ended(int status) {
  CommandLine line;
  line.status = status;
  return line;
}

}  // namespace

CommandLine readCommandLine(int argc, char** argv) {
  CommandLine line;
  std::optional<Platform> screen;
  for (int i = 1; i < argc; ++i) {
    std::optional<std::string_view> value;
    const Option* known = find(argv[i], value);
    if (!known) return ended(refuse("onbekend argument", argv[i]));
    if (known->answer) return ended(print(known->answer()));
    if (known->answerWith) {
      if (value->empty()) return ended(refuse("ongeldige waarde in", argv[i]));
      return ended(known->answerWith(*value));
    }
    if (known->screen) screen = known->screen;
    if (known->choose && !known->choose(line, value))
      return ended(refuse("ongeldige waarde in", argv[i]));
  }
  line.platform = screen.value_or(platformByStart());
  return line;
}
