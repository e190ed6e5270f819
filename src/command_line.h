#pragma once
// The command line. The game takes no arguments but the choice of its screen (--window,
// --terminal) and whether phones may join as buzzers (--phones, --phones=PORT,
// --phones-bind=ADDRESS), the words (--words=FILE) and the answer time (--answer-time=SECONDS);
// --help, --version and --check-words=FILE answer and end the program, as every program's do.
// Arguments are read in order and the first that asks for an answer gets it (`--help --version`
// shows the help); an argument the program does not know before that is a usage error.
#include <optional>
#include <string>

#include "phones/hub.h"

enum class Platform { terminal, window };

struct CommandLine {
  int status = -1;  // the status to end the program with at once, or -1 to play
  Platform platform = Platform::terminal;
  std::optional<phones::HubOptions> phones;  // the hub's, when phones may join
  std::optional<std::string> wordsFile;      // the players' own word list
  short answerSeconds = 25;
};

// Answers the command line if it asks for an answer. An answer that cannot be written (stdout
// full or closed) ends with a message on stderr and status 1. Without --window or --terminal the
// game opens the terminal, unless it was started away from any terminal (from the desktop's
// menu) and a graphical display is there.
CommandLine readCommandLine(int argc, char** argv);
