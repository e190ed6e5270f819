#pragma once
// Places in the real game that end-to-end tests reach by playing: the menu, round 1, the answer
// field. Each screen discards keys typed before it, so every key waits for its screen.
#include <string>
#include <string_view>

#include "pty_terminal.h"

inline constexpr std::string_view menuPrompt = "Kies een mogelijkheid";

// The menu is whole once the frame's bottom row, the last to change, stands.
inline bool waitForMenu(PtyTerminal& terminal) {
  return terminal.waitForTextAt(20, 30, menuPrompt) &&
         terminal.waitForTextAt(24, 53, "░░░░░░░░░░░░░░░░░░░░░░░░░░░");
}

// Round 1 with its first arrangement and its 30 points.
inline bool startGame(PtyTerminal& terminal, int players) {
  if (!waitForMenu(terminal)) return false;
  terminal.send("1");
  if (!terminal.waitForTextAt(20, 30, "Kies het aantal spelers")) return false;
  terminal.send(std::to_string(players));
  return terminal.waitForTextAt(23, 68, "30");
}

// A two-player game in round 1 with player 1's answer field open.
inline bool openField(PtyTerminal& terminal) {
  if (!startGame(terminal, 2)) return false;
  terminal.send("1");
  return terminal.waitFor([&] { return terminal.cursorVisible(); });
}

// What the answer field holds, without the blanks after it.
inline std::string fieldText(const PtyTerminal& terminal) {
  std::string text = terminal.text(21, 28, 12);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}
