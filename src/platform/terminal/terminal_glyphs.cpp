#include "platform/terminal/terminal_glyphs.h"

#include <langinfo.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "console/cp437.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace {

// The nearest ASCII character of each code, where no line-drawing character stands in.
constexpr std::string_view asciiStandIn =
    " oo****.#o#++dd*><|!PS-|^v><L-^v"
    " !\"#$%&'()*+,-./"
    "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>"
    "###|++++++|+++++++++-++++++++=+++++++++++++#####"
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";
static_assert(asciiStandIn.size() == 256);

// Codes that curses' alternative character set draws: the key of acs_map for each.
constexpr std::pair<std::string_view, char> lineDrawing[] = {
    {"─═"_cp437, 'q'},    {"│║"_cp437, 'x'},   {"┌╔╒╓"_cp437, 'l'}, {"┐╗╖╕"_cp437, 'k'},
    {"└╚╙╘"_cp437, 'm'},  {"┘╝╜╛"_cp437, 'j'}, {"├╞╟╠"_cp437, 't'}, {"┤╡╢╣"_cp437, 'u'},
    {"┬╦╤╥"_cp437, 'w'},  {"┴╩╧╨"_cp437, 'v'}, {"┼╬╫╪"_cp437, 'n'}, {"░▒▓"_cp437, 'a'},
    {"█▄▌▐▀"_cp437, '0'}, {"•∙·"_cp437, '~'},  {"°"_cp437, 'f'},    {"±"_cp437, 'g'},
    {"≤"_cp437, 'y'},     {"≥"_cp437, 'z'},    {"π"_cp437, '{'},    {"£"_cp437, '}'},
    {"↑▲"_cp437, '-'},    {"↓▼"_cp437, '.'},   {"←◄"_cp437, ','},   {"→►"_cp437, '+'},
};

// CGA colour numbers (1 blue, 4 red, 6 brown) to curses' (1 red, 4 blue, 3 yellow).
constexpr short cursesColor[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool utf8Locale() {
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace

void CellWriter::start() {
  utf8_ = utf8Locale();
  const char* noColor = std::getenv("NO_COLOR");  // the common wish for no colours at all
  color_ = !(noColor && *noColor) && has_colors() && start_color() == OK && COLORS >= 8;
  // Every cell names its own colours; pair 0 may then be the terminal's own, which spares the
  // colour reset that ends each update ten bytes.
  if (color_) use_default_colors();
  brightColors_ = color_ && COLORS >= 16;
  for (std::size_t code = 0; code < 256; ++code) {
    auto wide = static_cast<wchar_t>(cp437ToUnicode[code]);
    glyphs_[code] = wcwidth(wide) == 1 ? wide : static_cast<wchar_t>(asciiStandIn[code]);
    fallback_[code] = static_cast<unsigned char>(asciiStandIn[code]);
  }
  for (auto [codes, key] : lineDrawing)
    for (char code : codes) fallback_[static_cast<unsigned char>(code)] = NCURSES_ACS(key);
}

CellWriter::Style CellWriter::colorStyle(unsigned char attribute) {
  int foreground = attribute & 15, background = attribute >> 4 & 7;
  bool bright = foreground >= 8;
  short cursesForeground = cursesColor[foreground & 7];
  if (bright && brightColors_) cursesForeground = static_cast<short>(cursesForeground + 8);
  unsigned attributes = bright && !brightColors_ ? A_BOLD : A_NORMAL;
  if (attribute & 0x80) attributes |= A_BLINK;
  // A colour on itself shows nothing on the PC; a terminal's theme must not make it readable.
  return {attributes, pairFor(cursesForeground, cursesColor[background]), foreground == background};
}

CellWriter::Style CellWriter::monochromeStyle(unsigned char attribute) const {
  int foreground = attribute & 15, background = attribute >> 4 & 7;
  unsigned attributes = A_NORMAL;
  if (background == 7) attributes |= A_REVERSE;
  if (foreground >= 8) attributes |= A_BOLD;
  if ((foreground & 7) == 1) attributes |= A_UNDERLINE;
  if (attribute & 0x80) attributes |= A_BLINK;
  return {attributes, 0, foreground == 0 && background == 0};
}

short CellWriter::pairFor(short foreground, short background) {
  short& pair = pairs_[static_cast<std::size_t>(foreground * 8 + background)];
  if (pair == 0 && nextPair_ < COLOR_PAIRS && init_pair(nextPair_, foreground, background) == OK)
    pair = nextPair_++;
  return pair;
}

void CellWriter::put(int y, int x, std::uint16_t cell) {
  auto attribute = static_cast<unsigned char>(cell >> 8);
  Style style = color_ ? colorStyle(attribute) : monochromeStyle(attribute);
  std::size_t code = style.invisible ? ' ' : cell & 0xFF;
  if (utf8_) {
    wchar_t text[2] = {glyphs_[code], L'\0'};
    cchar_t wide;
    setcchar(&wide, text, style.attributes, style.pair, nullptr);
    mvwadd_wch(stdscr, y, x, &wide);
  } else {
    mvwaddch(stdscr, y, x,
             static_cast<chtype>(fallback_[code] | style.attributes) |
                 static_cast<chtype>(COLOR_PAIR(style.pair)));
  }
}
