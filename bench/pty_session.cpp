// The end-to-end tests' pseudo-terminal harness, built once more for the benchmarks: they drive
// the real binary the same way (this directory's build takes only its own sources).
#include "../tests/e2e/pty_terminal.cpp"
