// The window's keyboard gives the keys a PC gives: the same codes as the terminal's, modifiers
// included, and text that never doubles a key that Alt gave a code of its own.
#include "platform/window/window_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/keys.h"

namespace {

SDL_Keysym keysym(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  return {SDL_GetScancodeFromKey(sym), sym, mod, 0};
}

struct KeyDown {
  const char* name;
  SDL_Keysym key;
  std::optional<std::string> pcKey;
};

TEST(WindowKeys, KeysDownGiveThePcsCodes) {
  const KeyDown cases[] = {
      {"Enter", keysym(SDLK_RETURN), enterKey},
      {"keypad Enter", keysym(SDLK_KP_ENTER), enterKey},
      {"Tab", keysym(SDLK_TAB), tabKey},
      {"Shift-Tab", keysym(SDLK_TAB, KMOD_LSHIFT), extendedKey(scan::shiftTab)},
      {"Backspace", keysym(SDLK_BACKSPACE), backspaceKey},
      {"PgDn", keysym(SDLK_PAGEDOWN), pageDownKey},
      {"keypad 9 without Num Lock", keysym(SDLK_KP_9), pageUpKey},
      {"keypad 9 with Num Lock types", keysym(SDLK_KP_9, KMOD_NUM), std::nullopt},
      {"Shift-Left", keysym(SDLK_LEFT, KMOD_LSHIFT), leftKey},
      {"Ctrl-Left", keysym(SDLK_LEFT, KMOD_LCTRL), extendedKey(scan::ctrlLeft)},
      {"Ctrl-Right", keysym(SDLK_RIGHT, KMOD_RCTRL), extendedKey(scan::ctrlRight)},
      {"Alt-Up", keysym(SDLK_UP, KMOD_LALT), extendedKey(scan::altUp)},
      {"Shift-Up has no code of its own", keysym(SDLK_UP, KMOD_LSHIFT), upKey},
      {"Ctrl-PgUp", keysym(SDLK_PAGEUP, KMOD_LCTRL), extendedKey(scan::ctrlPageUp)},
      {"F10", keysym(SDLK_F10), functionKey(10)},
      {"Shift-F1", keysym(SDLK_F1, KMOD_LSHIFT), extendedKey(scan::shiftF1)},
      {"Alt-F2", keysym(SDLK_F2, KMOD_LALT), extendedKey(scan::altF1 + 1)},
      {"F12", keysym(SDLK_F12), extendedKey(scan::f12)},
      {"F11 is the window's", keysym(SDLK_F11), std::nullopt},
      {"Ctrl-A", keysym(SDLK_a, KMOD_LCTRL), "\x01"},
      {"Ctrl-Z", keysym(SDLK_z, KMOD_RCTRL), "\x1a"},
      {"Alt-Q", keysym(SDLK_q, KMOD_LALT), extendedKey(scan::altLetter('Q'))},
      {"Alt-M", keysym(SDLK_m, KMOD_LALT), extendedKey(scan::altLetter('M'))},
      {"Alt-1", keysym(SDLK_1, KMOD_LALT), extendedKey(scan::alt1)},
      {"Alt-0", keysym(SDLK_0, KMOD_LALT), extendedKey(scan::alt1 + 9)},
      {"Alt-=", keysym(SDLK_EQUALS, KMOD_LALT), extendedKey(scan::altEquals)},
      {"AltGr-Q types, as on a European keyboard", keysym(SDLK_q, KMOD_RALT), std::nullopt},
      {"a letter types", keysym(SDLK_a), std::nullopt},
      {"Space types", keysym(SDLK_SPACE), std::nullopt},
      {"Alt-Space has no code", keysym(SDLK_SPACE, KMOD_LALT), std::nullopt},
  };
  for (const KeyDown& c : cases) EXPECT_EQ(keyOfKeyDown(c.key), c.pcKey) << c.name;
}

TEST(WindowKeys, TextTypesItsCodePageCharactersButNotWhatAltGaveACode) {
  using Keys = std::vector<std::string>;
  EXPECT_EQ(keysOfText("a1 ", KMOD_NONE), (Keys{"a", "1", " "}));
  EXPECT_EQ(keysOfText("\xc3\xa9\xe2\x82\xac", KMOD_NONE),
            (Keys{"\x82"}));  // é; no € in the code page
  EXPECT_EQ(keysOfText("\x7f", KMOD_NONE), Keys{});
  EXPECT_EQ(keysOfText("q", KMOD_LALT), Keys{});
  EXPECT_EQ(keysOfText("@", KMOD_LALT), Keys{"@"});  // no Alt code: the character stands
  EXPECT_EQ(keysOfText("q", KMOD_RALT), Keys{"q"});
}

}  // namespace
