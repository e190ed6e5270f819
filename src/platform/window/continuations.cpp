#include "platform/window/continuations.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t continued = 0;
struct sigaction before {};
bool counting = false;

void noteContinued(int) {
  continued = continued + 1;
}

}  // namespace

void watchContinuations() {
  if (counting) return;
  struct sigaction action {};
  action.sa_handler = noteContinued;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a continued process goes on with what it did
  counting = sigaction(SIGCONT, &action, &before) == 0;
}

void stopWatchingContinuations() {
  if (counting) sigaction(SIGCONT, &before, nullptr);
  counting = false;
}

long continuationCount() {
  return continued;
}
