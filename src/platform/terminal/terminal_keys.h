#pragma once
// Turns what curses reads from the terminal into the PC's keys, in pollKey's form: a character,
// or "\0" and a scan code for an extended key. Kept apart from the terminal so that it can be
// tested without one.
#include <cwchar>
#include <optional>
#include <string>

// One result of wget_wch: a curses key code (KEY_UP, ...) or a character.
struct TerminalInput {
  bool keyCode;
  wint_t value;
};

class KeyDecoder {
 public:
  // Takes the next input, read at once after the previous one; returns the key it completes.
  std::optional<std::string> feed(TerminalInput input);
  // Nothing more is waiting: a lone Escape is the Escape key, a cut-off sequence is dropped.
  std::optional<std::string> pause();

 private:
  // Escape sequences curses did not know: consumed up to their end and dropped.
  enum class State { ground, escape, controlSequence, singleShift };

  std::optional<std::string> ground(TerminalInput input);
  State state_ = State::ground;
};
