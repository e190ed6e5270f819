#pragma once
// SDL's keyboard events as the PC's keys, in pollKey's form, with the terminal's vocabulary:
// characters as typed (through text input, so that the keyboard layout counts), Enter, Tab,
// Escape, Backspace, Ctrl with a letter as 1 to 26, and the extended keys as "\0" and their scan
// code, with Shift, Ctrl and Alt as the PC gives them. Alt is the left one: the right one is AltGr
// on most European keyboards, which types characters.
#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

// A key pressed that types no text (Enter, the arrows, F1, Alt-Q ...); nullopt for keys the game
// has no code for, and for those that type text (they arrive through keysOfText).
std::optional<std::string> keyOfKeyDown(const SDL_Keysym& key);

// The keys typed as `utf8` text while the modifiers `mod` were held: each character its code page
// code; characters the code page lacks are dropped, and so are those that Alt gave a code of their
// own in keyOfKeyDown.
std::vector<std::string> keysOfText(const char* utf8, Uint16 mod);
