#pragma once
// SDL's keyboard events as the PC's keys, in pollKey's form, with the terminal's vocabulary:
// characters as typed (through text input, so that the keyboard layout counts), Enter, Tab,
// Escape, Backspace, and the extended keys as "\0" and their scan code.
#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

// A key pressed that types no text (Enter, the arrows, F1 ...); nullopt for keys the game has no
// code for, and for those that type text (they arrive through textKeys).
std::optional<std::string> keyOfKeyDown(const SDL_Keysym& key);

// The keys typed as `utf8` text: each character its code page code; characters the code page
// lacks are dropped.
std::vector<std::string> keysOfText(const char* utf8);
