#pragma once
// The terminal given back however the process ends with the screen still up: a library that calls
// exit, an abort (an exception nobody catches), a crash. What it does is async-signal-safe: it
// sets the saved modes again and writes the saved bytes that undo the screen.
#include <termios.h>

#include <string_view>

// From now until disarmed, an exit or a fatal signal (SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL)
// first gives `terminal` back its `modes` and writes `undo` to it (what leaves the alternate
// screen, shows the cursor and resets the colours); a signal then ends the process as it would
// have. `undo` is cut at 256 bytes.
void armTerminalRescue(int terminal, const termios& modes, std::string_view undo);
void disarmTerminalRescue();
