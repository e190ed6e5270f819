#pragma once
// How often the process has been continued (SIGCONT) after a stop: Ctrl-Z in the terminal the
// window was started from, or a stop from outside. The window's clock stands still for the stop.

// Counts from now on; the signal's earlier handling is kept to give back.
void watchContinuations();
void stopWatchingContinuations();
long continuationCount();
