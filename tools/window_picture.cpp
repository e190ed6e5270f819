// Takes the README's picture of the window: the real program on a virtual display with room for
// the window at twice the mode, its title screen and menu as the window shows them, as a PNG.
#include <cstdio>
#include <string>
#include <thread>

#include "png_file.h"
#include "window_program.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_picture FILE.png\n");
    return 2;
  }
  VirtualDisplay display(1600, 1200);
  WindowProgram program(display);
  if (!program.waitForWindow() || !program.waitForTextAt(20, 30, "Kies een mogelijkheid") ||
      !program.waitForTextAt(24, 79, "░")) {
    std::fprintf(stderr, "window_picture: the menu did not appear\n");
    return 1;
  }
  auto picture = display.screenshot(program.window());
  if (!picture || !writePng(*picture, argv[1])) {
    std::fprintf(stderr, "window_picture: no picture\n");
    return 1;
  }
  program.pressKeys("9");
  program.waitForExit();
  std::printf("%s: %dx%d\n", argv[1], picture->width, picture->height);
  return 0;
}
