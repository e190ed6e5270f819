#pragma once
// Turns the bytes a terminal sends into the PC's keys, in pollKey's form: a character, or "\0"
// and a scan code for an extended key. Escape sequences, mouse reports and terminal strings
// (OSC, DCS, APC, PM, SOS) are recognised whole, however the reads cut them, and what no PC key
// can be is dropped with them. The decoder knows the sequences of the xterm, VT220, rxvt and
// Linux console families. Kept apart from the terminal so that it can be tested without one.
//
// Bytes are characters in the terminal's encoding. In UTF-8 a byte that cannot belong to a
// character is dropped alone, and the 8-bit controls arrive encoded (U+009B is CSI); a raw byte
// 0x9B is then just an invalid byte. In an 8-bit encoding (Latin-1) bytes 0x80 to 0x9F are the
// 8-bit controls, so that 0x9B begins a control sequence there.
#include <optional>
#include <string>

class KeyDecoder {
 public:
  // How long the rest of a sequence may take: longer than any terminal needs to send it, short
  // enough that the Escape key answers at once.
  static constexpr double escapeDelay = 0.025;

  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  // Takes the next byte, arrived at `seconds`; returns the key it completes.
  std::optional<std::string> feed(unsigned char byte, double seconds);
  // No byte waits at `seconds`: once the escape delay has passed since the last byte, a lone
  // Escape is the Escape key, and a cut-off sequence or character is dropped.
  std::optional<std::string> expire(double seconds);
  // When expire gives up what is under way; infinity when nothing is.
  double deadline() const;

 private:
  enum class State {
    ground,
    escape,            // after ESC
    controlSequence,   // CSI: parameters up to a final character
    singleShift,       // SS3 (ESC O): the final character of a key
    linuxFunctionKey,  // ESC [ [: the Linux console's F1 to F5
    mouseReport,       // the three raw bytes of an X10 mouse report
    string,            // OSC, DCS, APC, PM, SOS: up to BEL or ST
    stringEscape,      // ESC inside a string: ST, or the string ends and a new sequence begins
  };

  std::optional<char32_t> character(unsigned char byte);
  void dropCharacter();
  std::optional<std::string> take(char32_t c);
  std::optional<std::string> ground(char32_t c);
  std::optional<std::string> afterEscape(char32_t c);
  std::optional<std::string> inControlSequence(char32_t c);
  std::optional<std::string> inSingleShift(char32_t c);
  std::optional<std::string> inString(char32_t c);
  std::optional<std::string> introduce(char32_t c8bit);
  bool collect(char32_t c);
  void begin(State state);

  bool utf8_;
  State state_ = State::ground;
  double lastByte_ = 0;
  // The character being read in UTF-8: its bits so far, continuation bytes still to come, and the
  // range the next one must lie in (narrower after some leading bytes: no overlong forms, no
  // surrogates, nothing beyond U+10FFFF).
  char32_t partial_ = 0;
  int continuationsLeft_ = 0;
  unsigned char lowest_ = 0x80, highest_ = 0xBF;
  // Parameters of the sequence under way; one too long to be a key is read on but not kept.
  std::string parameters_;
  bool tooLong_ = false;
  int mouseBytesLeft_ = 0;
};
