#include "shell/title_screen.h"

#include <array>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "shell/shell_state.h"

namespace {

constexpr std::array<std::string_view, 5> banner = {
    "█    █▀▀▀ ████ ████ █▀▀▀ █▀▀▄ █  █ █  █ ████ █▀▀▀ █▀▀▀ █    █▀▀▀"_cp437,
    "█    █     ▐▌   ▐▌  █    █  █ █  █ █  █  ▐▌  █    █    █    █   "_cp437,
    "█    █▀▀   ▐▌   ▐▌  █▀▀  ██▀  █▀▀█ █  █  ▐▌  ▀▀▀█ █▀▀  █    ▀▀▀█"_cp437,
    "█    █     ▐▌   ▐▌  █    █▐▌  █  █ █  █  ▐▌     █ █    █       █"_cp437,
    "█▄▄▄ █▄▄▄  ▐▌   ▐▌  █▄▄▄ █ ▐▌ █  █ █▄▄█  ▐▌  ▄▄▄█ █▄▄▄ █▄▄▄ ▄▄▄█"_cp437,
};

constexpr std::string_view makerLine = " ZUM Software - Linux 2026";

std::string repeated(std::string_view glyph, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += glyph;
  return s;
}

}  // namespace

void showTitleScreen() {
  drawShadedFrame();
  drawTitleBanner();
  drawMakerLine();
}

void drawShadedFrame() {
  console.setColor(15, 0);
  console.clearScreen();
  setDisplayColor({15, 4}, {15, 0});
  const std::string shade = repeated("░"_cp437, 79);
  const std::string rule = repeated("═"_cp437, 71);
  console.locate(1, 1, false);
  console.print(shade);
  console.locate(2, 1, false);
  console.print(std::string("░░░╔"_cp437) + rule + std::string("╗░░░"_cp437));
  for (int row = 3; row <= 22; ++row) {
    console.locate(row, 1, false);
    console.print("░░░║"_cp437);
    console.locate(row, 76, false);
    console.print("║░░░"_cp437);
  }
  console.locate(23, 1, false);
  console.print(std::string("░░░╚"_cp437) + rule + std::string("╝░░░"_cp437));
  console.locate(24, 1, false);
  console.print(shade);
  console.setColor(15, 1);
  for (int row = 3; row <= 22; ++row) {
    console.locate(row, 5, false);
    console.print(std::string(71, ' '));
  }
}

void drawTitleBanner() {
  console.setColor(15, 1);
  for (int i = 0; i < 5; ++i) {
    console.locate(5 + i, 8, false);
    console.print(banner[static_cast<std::size_t>(i)]);
    console.newLine();
  }
}

void drawMakerLine() {
  console.setColor(15, 0);
  console.locate(24, 27, false);
  console.print(makerLine);
}
