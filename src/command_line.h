#pragma once
// The command line. The game itself takes no arguments; --help and --version answer and end the
// program, as every program's do. Arguments are read in order and the first that asks for an
// answer gets it (`--help --version` shows the help); an argument the program does not know
// before that is a usage error.

// Answers the command line if it asks for an answer: the status to end the program with, or -1
// when the game is to be played. An answer that cannot be written (stdout full or closed) ends
// with a message on stderr and status 1.
int answerCommandLine(int argc, char** argv);
