#pragma once
// The signals that end the program (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT): a handler only notes them,
// and the main flow ends at its next wait or poll, where the terminal can be given back safely.

// False when the wake-up pipe cannot be made (no descriptors left); nothing is then caught.
bool catchEndSignals();
void releaseEndSignals();
// Throws ProgramEnd with status 128 + the signal once one has come.
void endOnSignal();
// Readable once a signal has come, so that a wait on it ends at once; -1 when there is none.
int endSignalWakeFd();
