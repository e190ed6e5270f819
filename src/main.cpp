// letterhutsels: the game on the terminal it is started from, or in a window of its own.
#include <cstdio>

#include "command_line.h"
#include "platform/speaker/speaker.h"
#include "platform/standard_streams.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/window/window_backend.h"
#include "shell/program_run.h"

namespace {

template <class PlatformBackend>
int play(PlatformBackend& backend) {
  if (auto refusal = backend.open()) {
    std::fprintf(stderr, "letterhutsels: %s\n", refusal->c_str());
    return 1;
  }
  return runProgram(backend);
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
  Speaker speaker;
  if (commandLine.platform == Platform::window) {
    WindowBackend backend(speaker);
    return play(backend);
  }
  TerminalBackend backend(speaker);
  return play(backend);
}
