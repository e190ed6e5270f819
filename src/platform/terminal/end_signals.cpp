#include "platform/terminal/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include "console/backend.h"

namespace {

constexpr int endSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction previousActions[std::size(endSignals)];
volatile std::sig_atomic_t caughtSignal = 0;
int wakePipe[2] = {-1, -1};  // a signal writes here so that a wait ends at once

void noteSignal(int signal) {
  if (caughtSignal == 0) caughtSignal = signal;
  int savedErrno = errno;
  char byte = 0;
  [[maybe_unused]] ssize_t written = write(wakePipe[1], &byte, 1);  // full: wakes all the same
  errno = savedErrno;
}

}  // namespace

// Signals that were ignored when the program started (nohup) stay ignored.
bool catchEndSignals() {
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the signal ends a wait at once
  for (std::size_t i = 0; i < std::size(endSignals); ++i) {
    sigaction(endSignals[i], nullptr, &previousActions[i]);
    if (previousActions[i].sa_handler != SIG_IGN) sigaction(endSignals[i], &action, nullptr);
  }
  return true;
}

void releaseEndSignals() {
  for (std::size_t i = 0; i < std::size(endSignals); ++i)
    sigaction(endSignals[i], &previousActions[i], nullptr);
  for (int& fd : wakePipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void endOnSignal() {
  if (caughtSignal != 0) throw ProgramEnd{128 + caughtSignal};
}

int endSignalWakeFd() {
  return wakePipe[0];
}
