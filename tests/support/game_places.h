#pragma once
// Places in the real game that end-to-end tests reach by playing: the menu, round 1, the answer
// field, the dialog; and what a restored terminal looks like. Each screen discards keys typed
// before it, so every key waits for its screen.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pty_terminal.h"

inline constexpr std::string_view menuPrompt = "Kies een mogelijkheid";
inline constexpr std::string_view countPrompt = "Kies het aantal spelers";
inline constexpr std::string_view dialogQuestion = "║  Spel afbreken? (J/N)  ║";

// The menu is whole once the frame's bottom row, the last to change, stands.
inline bool waitForMenu(PtyTerminal& terminal) {
  return terminal.waitForTextAt(20, 30, menuPrompt) &&
         terminal.waitForTextAt(24, 53, "░░░░░░░░░░░░░░░░░░░░░░░░░░░");
}

// A game of `players` with its first arrangement (30 points at stake) standing.
inline bool startGame(PtyTerminal& terminal, int players) {
  if (!waitForMenu(terminal)) return false;
  terminal.send("1");
  if (!terminal.waitForTextAt(20, 30, countPrompt)) return false;
  terminal.send(std::to_string(players));
  return terminal.waitForTextAt(23, 68, "30");
}

// A two-player game in round 1 with player 1's answer field open.
inline bool openField(PtyTerminal& terminal) {
  if (!startGame(terminal, 2)) return false;
  terminal.send("1");
  return terminal.waitFor([&] { return terminal.cursorVisible(); });
}

inline bool dialogShown(const PtyTerminal& terminal) {
  return terminal.text(13, 27, 26) == dialogQuestion;
}

// True once the dialog's bottom row, the last one drawn, stands.
inline bool openDialog(PtyTerminal& terminal) {
  terminal.send("\x1b");
  return terminal.waitFor([&] { return dialogShown(terminal); }) &&
         terminal.waitForTextAt(15, 27, "╚════════════════════════╝");
}

// The terminal as it was before the program: its modes, the cursor shown, the main screen.
inline testing::AssertionResult restored(const PtyTerminal& terminal) {
  if (!terminal.modesRestored()) return testing::AssertionFailure() << "terminal modes changed";
  if (!terminal.cursorVisible()) return testing::AssertionFailure() << "cursor left hidden";
  if (terminal.alternateScreen()) return testing::AssertionFailure() << "alternate screen left on";
  return testing::AssertionSuccess();
}

// What the answer field holds, without the blanks after it.
inline std::string fieldText(const PtyTerminal& terminal) {
  std::string text = terminal.text(21, 28, 12);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}
