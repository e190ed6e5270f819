// Draws the README's pictures: the real program on the virtual console, its screen written as SVG
// with the CGA palette. Usage: screenshots <output folder>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "platform/virtual/virtual_backend.h"
#include "shell/start_up.h"

namespace {

constexpr int cellWidth = 9;
constexpr int cellHeight = 16;
constexpr std::array<const char*, 16> palette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

std::string escaped(char32_t u) {
  if (u == '<') return "&lt;";
  if (u == '>') return "&gt;";
  if (u == '&') return "&amp;";
  std::string out;
  appendUtf8(out, u);
  return out;
}

void rect(std::ostream& svg, double x, double y, double w, double h, const char* colour,
          double opacity = 1) {
  svg << "<rect x='" << x << "' y='" << y << "' width='" << w << "' height='" << h << "' fill='"
      << colour << "'" << (opacity < 1 ? " fill-opacity='" + std::to_string(opacity) + "'" : "")
      << "/>";
}

// Double lines through the cell: each as a polyline of points relative to the cell's centre.
bool doubleLines(std::ostream& svg, unsigned char c, int x, int y, const char* colour) {
  const double cx = x + cellWidth / 2.0, cy = y + cellHeight / 2.0;
  const double x0 = x, x1 = x + cellWidth, y0 = y, y1 = y + cellHeight, d = 2;
  std::array<std::array<double, 6>, 2> lines;
  switch (c) {
    case 0xCD:
      lines = {{{x0, cy - d, x1, cy - d, x1, cy - d}, {x0, cy + d, x1, cy + d, x1, cy + d}}};
      break;
    case 0xBA:
      lines = {{{cx - d, y0, cx - d, y1, cx - d, y1}, {cx + d, y0, cx + d, y1, cx + d, y1}}};
      break;
    case 0xC9:
      lines = {
          {{x1, cy - d, cx - d, cy - d, cx - d, y1}, {x1, cy + d, cx + d, cy + d, cx + d, y1}}};
      break;
    case 0xBB:
      lines = {
          {{x0, cy - d, cx + d, cy - d, cx + d, y1}, {x0, cy + d, cx - d, cy + d, cx - d, y1}}};
      break;
    case 0xC8:
      lines = {
          {{cx - d, y0, cx - d, cy + d, x1, cy + d}, {cx + d, y0, cx + d, cy - d, x1, cy - d}}};
      break;
    case 0xBC:
      lines = {
          {{cx + d, y0, cx + d, cy + d, x0, cy + d}, {cx - d, y0, cx - d, cy - d, x0, cy - d}}};
      break;
    default:
      return false;
  }
  for (const auto& p : lines)
    svg << "<polyline fill='none' stroke='" << colour << "' stroke-width='1.2' points='" << p[0]
        << ',' << p[1] << ' ' << p[2] << ',' << p[3] << ' ' << p[4] << ',' << p[5] << "'/>";
  return true;
}

// Block characters as rectangles, so that letters built from them have no seams.
bool blocks(std::ostream& svg, unsigned char c, int x, int y, const char* colour) {
  const double w = cellWidth, h = cellHeight;
  switch (c) {
    case 0xDB:
      rect(svg, x, y, w, h, colour);
      return true;
    case 0xDF:
      rect(svg, x, y, w, h / 2, colour);
      return true;
    case 0xDC:
      rect(svg, x, y + h / 2, w, h / 2, colour);
      return true;
    case 0xDD:
      rect(svg, x, y, w / 2, h, colour);
      return true;
    case 0xDE:
      rect(svg, x + w / 2, y, w / 2, h, colour);
      return true;
    case 0xB0:
      rect(svg, x, y, w, h, colour, 0.3);
      return true;
    default:
      return false;
  }
}

std::string svgOf(const ScreenCells& cells) {
  std::ostringstream svg;
  svg << "<svg xmlns='http://www.w3.org/2000/svg' width='" << screenColumns * cellWidth
      << "' height='" << screenRows * cellHeight << "' font-family='DejaVu Sans Mono,monospace' "
      << "font-size='14'>";
  for (int i = 0; i < screenCellCount; ++i) {
    int x = i % screenColumns * cellWidth, y = i / screenColumns * cellHeight;
    unsigned char c = cells[static_cast<std::size_t>(i)] & 0xFF;
    int attribute = cells[static_cast<std::size_t>(i)] >> 8;
    rect(svg, x, y, cellWidth, cellHeight, palette[static_cast<std::size_t>(attribute >> 4 & 7)]);
    const char* fg = palette[static_cast<std::size_t>(attribute & 15)];
    if (c == ' ' || c == 0 || doubleLines(svg, c, x, y, fg) || blocks(svg, c, x, y, fg)) continue;
    svg << "<text x='" << x << "' y='" << y + 12 << "' fill='" << fg << "'>"
        << escaped(cp437ToUnicode[c]) << "</text>";
  }
  svg << "</svg>\n";
  return svg.str();
}

// The program from start-up with `keys`, until the clock reaches `stopTick`.
ScreenCells screenAt(const std::function<void(VirtualBackend&)>& keys, double stopTick) {
  VirtualBackend backend(true, 1990);
  keys(backend);
  backend.stopAtTick(stopTick);
  console.attach(backend);
  try {
    startUp();
  } catch (const ScriptEnd&) {
  } catch (const ProgramEnd&) {
  }
  return console.cells();
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = argc > 1 ? argv[1] : ".";
  ScreenCells title = screenAt([](VirtualBackend&) {}, 5);
  ScreenCells round = screenAt(
      [](VirtualBackend& b) {
        b.keyAt(2, "1");
        b.keyAt(4, "2");
      },
      12 * 40);
  std::ofstream(folder + "/title.svg") << svgOf(title);
  std::ofstream(folder + "/round.svg") << svgOf(round);
  std::printf("wrote %s/title.svg and %s/round.svg\n", folder.c_str(), folder.c_str());
  return 0;
}
