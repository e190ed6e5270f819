#pragma once
// The program's outer frame, the same on every screen: the console on an opened backend, the
// start-up and main loop, and the backend closed on every way out.
#include <functional>

#include "console/backend.h"
#include "shell/start_up.h"

// Runs the game (or another `body`) on `backend` and closes it; the program's exit status: 0 after
// "9", the status of a ProgramEnd (a signal, a lost terminal, a closed window), 1 after an error it
// reports on stderr.
int runProgram(Backend& backend, const std::function<void()>& body = startUp);
