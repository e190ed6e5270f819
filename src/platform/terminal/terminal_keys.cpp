#include "platform/terminal/terminal_keys.h"

#include <cstddef>
#include <limits>
#include <string_view>
#include <utility>

#include "console/cp437.h"
#include "console/keys.h"

namespace {

constexpr char32_t escape = 0x1B;
constexpr std::size_t longestParameters = 16;  // longer than any key's; mouse reports fit too

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4, Meta 8; Meta counts as Alt.
std::optional<std::string> modified(std::optional<ScanCodes> key, int modifier) {
  if (!key) return std::nullopt;
  constexpr int shiftHeld = 1, altHeld = 2, ctrlHeld = 4, metaHeld = 8;
  int held = modifier - 1;
  unsigned char code = key->with(held & shiftHeld, held & ctrlHeld, held & (altHeld | metaHeld));
  if (code == 0) return std::nullopt;
  return extendedKey(code);
}

// The keys of CSI 1;m X and of SS3 X, by the final character X.
constexpr std::pair<char32_t, ScanCodes> finalKeys[] = {
    {'A', scan::upKeys},          {'B', scan::downKeys},        {'C', scan::rightKeys},
    {'D', scan::leftKeys},        {'H', scan::homeKeys},        {'F', scan::endKeys},
    {'P', scan::functionKeys(1)}, {'Q', scan::functionKeys(2)}, {'R', scan::functionKeys(3)},
    {'S', scan::functionKeys(4)},
};

// The keys of CSI n ~, by the number n (VT220 and xterm; 1 and 4 are Home and End on the Linux
// console and in screen, 7 and 8 in rxvt).
constexpr std::pair<int, ScanCodes> numberedKeys[] = {
    {1, scan::homeKeys},          {2, scan::insertKeys},        {3, scan::deleteKeys},
    {4, scan::endKeys},           {5, scan::pageUpKeys},        {6, scan::pageDownKeys},
    {7, scan::homeKeys},          {8, scan::endKeys},           {11, scan::functionKeys(1)},
    {12, scan::functionKeys(2)},  {13, scan::functionKeys(3)},  {14, scan::functionKeys(4)},
    {15, scan::functionKeys(5)},  {17, scan::functionKeys(6)},  {18, scan::functionKeys(7)},
    {19, scan::functionKeys(8)},  {20, scan::functionKeys(9)},  {21, scan::functionKeys(10)},
    {23, scan::functionKeys(11)}, {24, scan::functionKeys(12)},
};

template <typename Name, std::size_t size>
std::optional<ScanCodes> lookUp(const std::pair<Name, ScanCodes> (&table)[size], Name name) {
  for (const auto& [entry, keys] : table)
    if (entry == name) return keys;
  return std::nullopt;
}

std::optional<ScanCodes> byFinal(char32_t final) {
  return lookUp(finalKeys, final);
}

struct Numbers {
  int first = 1, second = 1;  // an empty number counts as 1
  bool two = false;
};

// "n" or "n;m"; nothing for anything else (private markers, sub-parameters, intermediates).
std::optional<Numbers> numbersOf(std::string_view parameters) {
  Numbers numbers;
  int* number = &numbers.first;
  bool fresh = true;
  for (char c : parameters) {
    if (c == ';' && !numbers.two) {
      numbers.two = true;
      number = &numbers.second;
      fresh = true;
    } else if (c >= '0' && c <= '9') {
      *number = (fresh ? 0 : *number * 10) + (c - '0');
      if (*number > 9999) *number = 9999;
      fresh = false;
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

constexpr int shift = 2, ctrl = 5, ctrlShift = 6;  // as modifier parameters

std::optional<std::string> controlSequenceKey(std::string_view parameters, char32_t final) {
  auto numbers = numbersOf(parameters);
  if (!numbers) return std::nullopt;
  auto [number, modifier, two] = *numbers;
  switch (final) {
    case 'Z':
      return extendedKey(scan::shiftTab);
    case '~':
      return modified(lookUp(numberedKeys, number), modifier);
    case '^':
      return modified(lookUp(numberedKeys, number), ctrl);  // rxvt's Ctrl and Ctrl-Shift forms
    case '@':
      return modified(lookUp(numberedKeys, number), ctrlShift);
    case 'a':
    case 'b':
    case 'c':
    case 'd':  // rxvt's Shift with the arrows
      return modified(byFinal(final - 'a' + 'A'), shift);
  }
  if (number != 1) return std::nullopt;
  return modified(byFinal(final), modifier);
}

std::optional<std::string> singleShiftKey(std::string_view parameters, char32_t final) {
  constexpr std::string_view keypad = "*+,-./0123456789";  // application keypad: SS3 j to y
  auto numbers = numbersOf(parameters);
  if (!numbers) return std::nullopt;
  int modifier = numbers->two ? numbers->second : numbers->first;  // SS3 5 A and SS3 1;5 A
  if (final == 'M') return enterKey;
  if (final == 'X') return "=";
  if (final >= 'j' && final <= 'y') return std::string(1, keypad[final - 'j']);
  if (final >= 'a' && final <= 'd') return modified(byFinal(final - 'a' + 'A'), ctrl);  // rxvt
  return modified(byFinal(final), modifier);
}

}  // namespace

std::optional<std::string> KeyDecoder::feed(unsigned char byte, double seconds) {
  lastByte_ = seconds;
  if (state_ == State::mouseReport) {
    if (--mouseBytesLeft_ == 0) state_ = State::ground;
    return std::nullopt;
  }
  if (auto c = utf8_ ? character(byte) : byte) return take(*c);
  return std::nullopt;
}

std::optional<std::string> KeyDecoder::expire(double seconds) {
  if (seconds < deadline()) return std::nullopt;
  bool loneEscape = state_ == State::escape;
  state_ = State::ground;
  dropCharacter();
  if (loneEscape) return escapeKey;
  return std::nullopt;
}

double KeyDecoder::deadline() const {
  if (state_ == State::ground && continuationsLeft_ == 0)
    return std::numeric_limits<double>::infinity();
  return lastByte_ + escapeDelay;
}

// UTF-8 as a decoder of the WHATWG's kind reads it: a byte that breaks a character ends it, the
// broken part is dropped and the byte starts afresh.
std::optional<char32_t> KeyDecoder::character(unsigned char byte) {
  if (continuationsLeft_ > 0) {
    if (byte >= lowest_ && byte <= highest_) {
      partial_ = partial_ << 6 | (byte & 0x3F);
      lowest_ = 0x80, highest_ = 0xBF;
      if (--continuationsLeft_ == 0) return partial_;
      return std::nullopt;
    }
    dropCharacter();
  }
  if (byte < 0x80) return byte;
  if (byte >= 0xC2 && byte <= 0xDF) {
    continuationsLeft_ = 1, partial_ = byte & 0x1F;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    continuationsLeft_ = 2, partial_ = byte & 0x0F;
    if (byte == 0xE0) lowest_ = 0xA0;   // no overlong forms
    if (byte == 0xED) highest_ = 0x9F;  // no surrogates
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    continuationsLeft_ = 3, partial_ = byte & 0x07;
    if (byte == 0xF0) lowest_ = 0x90;
    if (byte == 0xF4) highest_ = 0x8F;  // nothing beyond U+10FFFF
  }
  return std::nullopt;  // a byte that begins no character is dropped alone
}

// A broken character leaves nothing behind, not even the range its lead byte narrowed.
void KeyDecoder::dropCharacter() {
  continuationsLeft_ = 0;
  lowest_ = 0x80, highest_ = 0xBF;
}

std::optional<std::string> KeyDecoder::take(char32_t c) {
  switch (state_) {
    case State::ground:
    case State::mouseReport:
      return ground(c);
    case State::escape:
      return afterEscape(c);
    case State::controlSequence:
      return inControlSequence(c);
    case State::singleShift:
      return inSingleShift(c);
    case State::linuxFunctionKey:
      state_ = State::ground;
      if (c >= 'A' && c <= 'E') return extendedKey(static_cast<unsigned char>(scan::f1 + c - 'A'));
      return std::nullopt;
    case State::string:
      return inString(c);
    case State::stringEscape:
      if (c != '\\') return afterEscape(c);  // the string has ended; a new sequence begins
      state_ = State::ground;
      return std::nullopt;
  }
  return std::nullopt;
}

// Control characters are keys as the PC has them: Ctrl with a letter gives 1 to 26, and so Enter
// 13, Tab 9 and Backspace 8 (Ctrl-M, Ctrl-I, Ctrl-H); NUL (Ctrl-Space) is no key of its own.
std::optional<std::string> KeyDecoder::ground(char32_t c) {
  if (c == escape) {
    begin(State::escape);
    return std::nullopt;
  }
  if (c >= 0x80 && c < 0xA0) return introduce(c);
  if (c == 0x7F) return backspaceKey;  // what most terminals send for Backspace
  if (c == 0) return std::nullopt;
  if (c < 0x7F) return std::string(1, static_cast<char>(c));
  // A code below 128 would be a control key (the glyph ♪ shares its code with Enter).
  int code = unicodeToCp437(c);
  if (code >= 128) return std::string(1, static_cast<char>(code));
  return std::nullopt;
}

// An 8-bit control: the beginning of a sequence or a string, otherwise no key.
std::optional<std::string> KeyDecoder::introduce(char32_t c8bit) {
  switch (c8bit) {
    case 0x9B:
      begin(State::controlSequence);
      break;
    case 0x8F:
      begin(State::singleShift);
      break;
    case 0x90:
    case 0x98:
    case 0x9D:
    case 0x9E:
    case 0x9F:
      begin(State::string);
      break;
  }
  return std::nullopt;
}

std::optional<std::string> KeyDecoder::afterEscape(char32_t c) {
  state_ = State::ground;
  if (c == escape) {  // the first one was the Escape key
    state_ = State::escape;
    return escapeKey;
  }
  // ESC [ is CSI, ESC O SS3, ESC ] OSC, ESC P DCS, ESC X SOS, ESC ^ PM, ESC _ APC.
  if (std::u32string_view(U"[O]PX^_").find(c) != std::u32string_view::npos)
    return introduce(c + 0x40);
  return altKey(c);
}

std::optional<std::string> KeyDecoder::inControlSequence(char32_t c) {
  if (collect(c)) return std::nullopt;
  state_ = State::ground;
  if (c < 0x40 || c > 0x7E) return ground(c);  // no part of a sequence: it ends, and c counts
  if (tooLong_) return std::nullopt;
  if (parameters_.empty() && c == 'M') {  // X10 mouse report: three raw bytes follow
    state_ = State::mouseReport;
    mouseBytesLeft_ = 3;
    return std::nullopt;
  }
  if (parameters_.empty() && c == '[') {
    state_ = State::linuxFunctionKey;
    return std::nullopt;
  }
  return controlSequenceKey(parameters_, c);
}

std::optional<std::string> KeyDecoder::inSingleShift(char32_t c) {
  if (collect(c)) return std::nullopt;
  state_ = State::ground;
  if (c < 0x40 || c > 0x7E) return ground(c);
  if (tooLong_) return std::nullopt;
  return singleShiftKey(parameters_, c);
}

// Everything up to BEL or ST is dropped; CAN and SUB cancel the string, as in a terminal.
std::optional<std::string> KeyDecoder::inString(char32_t c) {
  if (c == 0x07 || c == 0x9C || c == 0x18 || c == 0x1A) state_ = State::ground;
  if (c == escape) state_ = State::stringEscape;
  return std::nullopt;
}

// Parameters and intermediates: kept while the sequence could still be a key.
bool KeyDecoder::collect(char32_t c) {
  if (c < 0x20 || c > 0x3F) return false;
  if (parameters_.size() < longestParameters)
    parameters_ += static_cast<char>(c);
  else
    tooLong_ = true;
  return true;
}

void KeyDecoder::begin(State state) {
  state_ = state;
  parameters_.clear();
  tooLong_ = false;
}
