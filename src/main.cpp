// letterhutsels: the game on the terminal it is started from.
#include <cstdio>
#include <exception>

#include "console/console.h"
#include "console/terminal_backend.h"
#include "shell/start_up.h"

int main() {
  TerminalBackend backend;
  if (auto refusal = backend.open()) {
    std::fprintf(stderr, "letterhutsels: %s\n", refusal->c_str());
    return 1;
  }
  try {
    console.attach(backend);
    startUp();
  } catch (const ProgramEnd& end) {
    backend.close();
    return end.status;
  } catch (const std::exception& error) {
    backend.close();
    std::fprintf(stderr, "letterhutsels: %s\n", error.what());
    return 1;
  }
}
