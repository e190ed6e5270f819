#include "platform/terminal/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include "console/backend.h"

namespace {

constexpr int caughtSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction previousActions[std::size(caughtSignals)];
volatile std::sig_atomic_t endingSignal = 0;
volatile std::sig_atomic_t suspendRequested = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t continuedCount = 0;
volatile std::sig_atomic_t resized = 0;
int wakePipe[2] = {-1, -1};  // a signal writes here so that a wait ends at once

void noteSignal(int signal) {
  if (signal == SIGTSTP) {
    suspendRequested = 1;
  } else if (signal == SIGCONT) {
    continued = 1;
    continuedCount = continuedCount + 1;
  } else if (signal == SIGWINCH) {
    resized = 1;
  } else if (endingSignal == 0) {
    endingSignal = signal;
  }
  int savedErrno = errno;
  char byte = 0;
  [[maybe_unused]] ssize_t written = write(wakePipe[1], &byte, 1);  // full: wakes all the same
  errno = savedErrno;
}

// Job control comes back; the pipe must not keep every later wait from sleeping.
void drainWakePipe() {
  char bytes[64];
  while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool take(volatile std::sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  drainWakePipe();
  return true;
}

}  // namespace

// Signals that were ignored when the program started (nohup) stay ignored.
bool catchEndSignals() {
  if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the signal ends a wait at once
  for (std::size_t i = 0; i < std::size(caughtSignals); ++i) {
    sigaction(caughtSignals[i], nullptr, &previousActions[i]);
    if (previousActions[i].sa_handler != SIG_IGN) sigaction(caughtSignals[i], &action, nullptr);
  }
  return true;
}

void releaseEndSignals() {
  for (std::size_t i = 0; i < std::size(caughtSignals); ++i)
    sigaction(caughtSignals[i], &previousActions[i], nullptr);
  for (int& fd : wakePipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

void endOnSignal() {
  if (endingSignal != 0) throw ProgramEnd{128 + endingSignal};
}

int endSignalWakeFd() {
  return wakePipe[0];
}

bool takeSuspendRequest() {
  return take(suspendRequested);
}

bool takeResized() {
  return take(resized);
}

bool takeContinued() {
  return take(continued);
}

long continuations() {
  return continuedCount;
}

void withSignalsBlocked(const std::function<void()>& start) {
  sigset_t caught, before;
  sigemptyset(&caught);
  for (int signal : caughtSignals) sigaddset(&caught, signal);
  pthread_sigmask(SIG_BLOCK, &caught, &before);
  start();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void suspendProcess() {
  struct sigaction byDefault {
  }, ours{};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(SIGTSTP, &byDefault, &ours);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
}
