#pragma once
// The program's outer frame, the same on every screen: the console on an opened backend, the
// start-up and main loop, and the backend closed on every way out.
#include "console/backend.h"

// Runs the game on `backend` and closes it; the program's exit status: 0 after "9", the status of
// a ProgramEnd (a signal, a lost terminal, a closed window), 1 after an error it reports on stderr.
int runProgram(Backend& backend);
