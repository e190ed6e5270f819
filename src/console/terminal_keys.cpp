#include "console/terminal_keys.h"

#include <array>
#include <utility>

#include "console/cp437.h"

#define NCURSES_NOMACROS
#include <curses.h>

namespace {

constexpr wint_t escape = 27;

// Curses key codes and the PC's scan codes of the same keys.
constexpr std::array<std::pair<int, char>, 24> scanCodes = {{
    {KEY_UP, 'H'},   {KEY_DOWN, 'P'}, {KEY_LEFT, 'K'},  {KEY_RIGHT, 'M'},
    {KEY_HOME, 'G'}, {KEY_END, 'O'},  {KEY_PPAGE, 'I'}, {KEY_NPAGE, 'Q'},
    {KEY_IC, 'R'},   {KEY_DC, 'S'},   {KEY_A1, 'G'},    {KEY_A3, 'I'},  // the keypad's corners
    {KEY_C1, 'O'},   {KEY_C3, 'Q'},   {KEY_F(1), 59},   {KEY_F(2), 60},
    {KEY_F(3), 61},  {KEY_F(4), 62},  {KEY_F(5), 63},   {KEY_F(6), 64},
    {KEY_F(7), 65},  {KEY_F(8), 66},  {KEY_F(9), 67},   {KEY_F(10), 68},
}};

std::optional<std::string> fromKeyCode(wint_t code) {
  if (code == KEY_ENTER) return "\r";
  if (code == KEY_BACKSPACE) return "\b";
  for (auto [keyCode, scan] : scanCodes)
    if (static_cast<wint_t>(keyCode) == code) return std::string{'\0', scan};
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
