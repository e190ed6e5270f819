#pragma once
// Descriptors 0 to 2 before anything else opens one. A program started with one of them closed
// would otherwise find its next descriptor there: a pipe of its own on 2, say, where libraries
// write their messages.

// Opens /dev/null on each of descriptors 0 to 2 that is closed. False when /dev/null cannot be
// opened; the program must then not go on.
bool openStandardStreams();
