#include "platform/terminal/terminal_keys.h"

#include <array>
#include <utility>

#include "console/cp437.h"
#include "console/keys.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace {

constexpr wint_t escape = 27;

// Curses key codes and the PC's scan codes of the same keys.
constexpr std::array<std::pair<int, unsigned char>, 24> scanCodes = {{
    {KEY_UP, scan::up},        {KEY_DOWN, scan::down},      {KEY_LEFT, scan::left},
    {KEY_RIGHT, scan::right},  {KEY_HOME, scan::home},      {KEY_END, scan::end},
    {KEY_PPAGE, scan::pageUp}, {KEY_NPAGE, scan::pageDown}, {KEY_IC, scan::insert},
    {KEY_DC, scan::del},       {KEY_A1, scan::home},  // the keypad's corners
    {KEY_A3, scan::pageUp},    {KEY_C1, scan::end},         {KEY_C3, scan::pageDown},
    {KEY_F(1), scan::f1},      {KEY_F(2), scan::f1 + 1},    {KEY_F(3), scan::f1 + 2},
    {KEY_F(4), scan::f1 + 3},  {KEY_F(5), scan::f1 + 4},    {KEY_F(6), scan::f1 + 5},
    {KEY_F(7), scan::f1 + 6},  {KEY_F(8), scan::f1 + 7},    {KEY_F(9), scan::f1 + 8},
    {KEY_F(10), scan::f1 + 9},
}};

std::optional<std::string> fromKeyCode(wint_t code) {
  if (code == KEY_ENTER) return enterKey;
  if (code == KEY_BACKSPACE) return backspaceKey;
  for (auto [keyCode, scanCode] : scanCodes)
    if (static_cast<wint_t>(keyCode) == code) return extendedKey(scanCode);
  return std::nullopt;
}

std::optional<std::string> fromCharacter(wint_t c) {
  if (c == '\r' || c == '\n') return "\r";
  if (c == '\t') return "\t";
  if (c == 8 || c == 127) return "\b";
  if (c >= 32 && c < 127) return std::string(1, static_cast<char>(c));
  // A code below 128 would be a control key (the glyph ♪ shares its code with Enter).
  int code = unicodeToCp437(static_cast<char32_t>(c));
  if (code >= 128) return std::string(1, static_cast<char>(code));
  return std::nullopt;
}

bool isParameterOrIntermediate(wint_t c) {
  return c >= 0x20 && c <= 0x3F;
}
bool isFinal(wint_t c) {
  return c >= 0x40 && c <= 0x7E;
}

}  // namespace

std::optional<std::string> KeyDecoder::ground(TerminalInput input) {
  if (input.keyCode) return fromKeyCode(input.value);
  if (input.value == escape) {
    state_ = State::escape;
    return std::nullopt;
  }
  return fromCharacter(input.value);
}

std::optional<std::string> KeyDecoder::feed(TerminalInput input) {
  switch (state_) {
    case State::ground:
      return ground(input);
    case State::escape:
      if (!input.keyCode && input.value == escape) return "\x1b";  // and the next one begins
      state_ = State::ground;
      if (!input.keyCode && input.value == '[') state_ = State::controlSequence;
      if (!input.keyCode && input.value == 'O') state_ = State::singleShift;
      return std::nullopt;  // otherwise Alt with a key: dropped with it
    case State::controlSequence:
      if (!input.keyCode && isParameterOrIntermediate(input.value)) return std::nullopt;
      state_ = State::ground;
      if (!input.keyCode && isFinal(input.value)) return std::nullopt;
      return ground(input);  // not part of a sequence after all
    case State::singleShift:
      state_ = State::ground;
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> KeyDecoder::pause() {
  bool loneEscape = state_ == State::escape;
  state_ = State::ground;
  if (loneEscape) return "\x1b";
  return std::nullopt;
}
