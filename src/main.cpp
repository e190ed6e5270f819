// letterhutsels: the game on the terminal it is started from.
#include <cstdio>
#include <exception>

#include "command_line.h"
#include "console/console.h"
#include "platform/speaker/speaker.h"
#include "platform/terminal/terminal_backend.h"
#include "shell/start_up.h"

int main(int argc, char** argv) {
  // First, while stdout is as it was given: a closed one must fail --help, not swallow it.
  if (int status = answerCommandLine(argc, argv); status >= 0) return status;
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
