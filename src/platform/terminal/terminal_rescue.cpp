#include "platform/terminal/terminal_rescue.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <iterator>

namespace {

constexpr int fatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

volatile std::sig_atomic_t armed = 0;
int rescuedTerminal = -1;
termios rescuedModes{};
std::array<char, 256> undoBytes{};
std::size_t undoLength = 0;
struct sigaction previousActions[std::size(fatalSignals)];
// A crash from a stack overflow leaves no stack to run the rescue on.
alignas(16) char rescueStack[64 * 1024];

void rescue() {
  if (!armed) return;
  armed = 0;
  tcsetattr(rescuedTerminal, TCSANOW, &rescuedModes);
  // A terminal that takes no output must not hold the end up.
  pollfd out{rescuedTerminal, POLLOUT, 0};
  if (poll(&out, 1, 0) == 1) {
    [[maybe_unused]] ssize_t written = write(rescuedTerminal, undoBytes.data(), undoLength);
  }
}

// SA_RESETHAND has put the default action back: raised again, the signal ends the process as it
// would have (with a core where that is the default).
void rescueOnSignal(int signal) {
  rescue();
  raise(signal);
}

void rescueAtExit() {
  rescue();
}

}  // namespace

void armTerminalRescue(int terminal, const termios& modes, std::string_view undo) {
  static bool exitHandlerSet = false;
  if (!exitHandlerSet) exitHandlerSet = std::atexit(rescueAtExit) == 0;
  rescuedTerminal = terminal;
  rescuedModes = modes;
  undoLength = std::min(undo.size(), undoBytes.size());
  std::copy_n(undo.begin(), undoLength, undoBytes.begin());

  stack_t stack{};
  stack.ss_sp = rescueStack;
  stack.ss_size = sizeof rescueStack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = rescueOnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  for (std::size_t i = 0; i < std::size(fatalSignals); ++i)
    sigaction(fatalSignals[i], &action, &previousActions[i]);
  armed = 1;
}

void disarmTerminalRescue() {
  if (!armed) return;
  armed = 0;
  for (std::size_t i = 0; i < std::size(fatalSignals); ++i)
    sigaction(fatalSignals[i], &previousActions[i], nullptr);
}
