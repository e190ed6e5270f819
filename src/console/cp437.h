#pragma once
// Code page 437: the PC's character set. Text in this program is CP437 bytes; source literals are
// written in UTF-8 with the real glyphs and converted at compile time with the _cp437 suffix.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// clang-format off
inline constexpr std::array<char32_t, 256> cp437ToUnicode = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00a0',
};
// clang-format on

// The CP437 code of a Unicode character, or -1 where the code page has none. Control characters
// below 32 map to themselves: as keys they are keys, not the glyphs that share their codes.
constexpr int unicodeToCp437(char32_t c) {
  if (c < 128) return static_cast<int>(c);
  for (int code = 128; code < 256; ++code)
    if (cp437ToUnicode[static_cast<std::size_t>(code)] == c) return code;
  for (int code = 1; code < 32; ++code)
    if (cp437ToUnicode[static_cast<std::size_t>(code)] == c) return code;
  return -1;
}

// Appends the UTF-8 form of a Unicode character.
inline void appendUtf8(std::string& out, char32_t c) {
  auto byte = [&](unsigned value) { out += static_cast<char>(value); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | c >> 6), byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | c >> 12), byte(0x80 | (c >> 6 & 0x3F)), byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | c >> 18), byte(0x80 | (c >> 12 & 0x3F)), byte(0x80 | (c >> 6 & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

// UTF-8 text (a file's name, say) in CP437, "?" for a character the code page lacks and for a
// byte that is no UTF-8.
inline std::string cp437Of(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i++]);
    const int more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    char32_t c = more > 0 ? lead & (0x3F >> more) : lead;
    int k = 0;
    for (; k < more && i < utf8.size() && (utf8[i] & 0xC0) == 0x80; ++k, ++i)
      c = c << 6 | (utf8[i] & 0x3F);
    const int code = more < 0 || k < more ? -1 : unicodeToCp437(c);
    out += code < 32 ? '?' : static_cast<char>(code);
  }
  return out;
}

// CP437 text as UTF-8, every code shown as its glyph.
inline std::string utf8Of(std::string_view cp437) {
  std::string out;
  for (unsigned char c : cp437) appendUtf8(out, cp437ToUnicode[c]);
  return out;
}

namespace cp437_detail {

template <std::size_t N>
struct Utf8Text {
  char bytes[N]{};
  constexpr Utf8Text(const char (&s)[N]) { std::copy_n(s, N, bytes); }
};

// Decodes one UTF-8 sequence at bytes[i], advancing i.
template <std::size_t N>
constexpr char32_t decode(const Utf8Text<N>& t, std::size_t& i) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(t.bytes[k]); };
  unsigned char lead = b(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t c = lead & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) c = (c << 6) | (b(i + static_cast<std::size_t>(k)) & 0x3F);
  i += static_cast<std::size_t>(extra) + 1;
  return c;
}

template <Utf8Text T>
constexpr std::size_t length() {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < sizeof(T.bytes); ++n) decode(T, i);
  return n;
}

template <Utf8Text T>
constexpr auto convert() {
  std::array<char, length<T>()> out{};
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < sizeof(T.bytes);) {
    int code = unicodeToCp437(decode(T, i));
    if (code < 0)
      throw "character without a CP437 glyph";  // a compile error in constant evaluation
    out[n++] = static_cast<char>(code);
  }
  return out;
}

template <Utf8Text T>
inline constexpr auto converted = convert<T>();

}  // namespace cp437_detail

// "╔══╗"_cp437: the CP437 bytes of a UTF-8 literal, computed at compile time.
template <cp437_detail::Utf8Text T>
constexpr std::string_view operator""_cp437() {
  return {cp437_detail::converted<T>.data(), cp437_detail::converted<T>.size()};
}
