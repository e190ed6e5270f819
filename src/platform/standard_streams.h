#pragma once
// Descriptors 0 to 2 before anything else opens one, and a stderr that libraries cannot talk on
// while a screen is up.

// Opens /dev/null on each of descriptors 0 to 2 that is closed. False when /dev/null cannot be
// opened; the program must then not go on. A program started with one of them closed would
// otherwise find its next descriptor there: a pipe of its own on 2, say, where libraries write
// their messages.
bool openStandardStreams();

// Sends stderr to /dev/null: what a library prints there would land in the middle of the screen,
// or in the terminal a window was started from. Returns the descriptor that keeps the old stderr,
// or -1 (with errno) when stderr could not be silenced.
int silenceStderr();
// Puts back the stderr that silenceStderr kept in `saved`, and sets `saved` to -1. No effect when
// it is -1 already.
void restoreStderr(int& saved);
