// Prints the title screen with the main menu as the program draws it on the virtual console: 2000
// cells (character | attribute << 8) as a JSON array, what the browser tests expect on the canvas.
#include <cstdio>

#include "console/console.h"
#include "platform/virtual/virtual_backend.h"
#include "shell/start_up.h"

int main() {
  VirtualBackend backend;
  console.attach(backend);
  try {
    startUp();  // until the menu waits for a key that the script never gives
  } catch (const ScriptEnd&) {
  }
  const char* separator = "[";
  for (auto cell : console.cells()) {
    std::printf("%s%u", separator, static_cast<unsigned>(cell));
    separator = ",";
  }
  std::printf("]\n");
  return 0;
}
