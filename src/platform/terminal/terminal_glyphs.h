#pragma once
// How a terminal shows one cell of the PC's screen: its CP437 glyph as a Unicode character (or,
// where the locale is not UTF-8, a line-drawing character or plain ASCII), its CGA colours as
// curses colours, and on a monochrome terminal the attributes a monochrome monitor shows.
#include <array>
#include <cstdint>

class CellWriter {
 public:
  // Reads the locale and the terminal's colours; call once the curses screen is up.
  void start();
  // True when the terminal shows colours: the console then presents a colour adapter.
  bool hasColor() const { return color_; }
  // The locale speaks UTF-8 (known after start).
  bool utf8() const { return utf8_; }
  // Writes one cell (character in the low byte, attribute in the high byte) to the screen.
  void put(int y, int x, std::uint16_t cell);

 private:
  struct Style {
    unsigned attributes;  // curses attr_t bits
    short pair;
    bool invisible;
  };
  Style colorStyle(unsigned char attribute);
  Style monochromeStyle(unsigned char attribute) const;
  short pairFor(short foreground, short background);

  bool utf8_ = false;
  bool color_ = false;
  bool brightColors_ = false;             // colours 8-15 exist; else bright is bold
  std::array<wchar_t, 256> glyphs_{};     // UTF-8 locale: the character of each code
  std::array<unsigned, 256> fallback_{};  // other locales: line drawing or ASCII, as chtype
  std::array<short, 16 * 8> pairs_{};     // colour pair of each foreground-background, 0 = none yet
  short nextPair_ = 1;
};
