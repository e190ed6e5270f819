#pragma once
// The signals that end the program (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT), those of job control
// (Ctrl-Z or SIGTSTP, SIGCONT) and the terminal's resize (SIGWINCH): a handler only notes them, and
// the main flow answers at its next wait or poll, where it can give the terminal back and stop the
// clock safely.

#include <functional>

// False when the wake-up pipe cannot be made (no descriptors left); nothing is then caught.
bool catchEndSignals();
void releaseEndSignals();
// Throws ProgramEnd with status 128 + the signal once one has come.
void endOnSignal();
// Readable once a signal has come, so that a wait on it ends at once; -1 when there is none.
int endSignalWakeFd();

// True once for each Ctrl-Z (SIGTSTP) that has come.
bool takeSuspendRequest();
// True once after the terminal has changed its size (SIGWINCH): the program, not curses, decides
// what size to take.
bool takeResized();
// True once after the process has been continued (SIGCONT), however it was stopped.
bool takeContinued();
// How many times the process has been continued so far. The handler runs on the main thread
// before it goes on, so a change is seen before anything else the main flow does.
long continuations();
// Runs `start` with the caught signals blocked, so that the threads it starts leave them to the
// main thread.
void withSignalsBlocked(const std::function<void()>& start);
// Stops the process as Ctrl-Z would have done; returns once it is continued. A process that no
// shell could continue (an orphaned process group) goes on at once.
void suspendProcess();
