#include "platform/window/window_keys.h"

#include <array>
#include <utility>

#include "console/cp437.h"
#include "console/keys.h"

namespace {

// The cursor, editing and function keys. F11 is the window's: full screen.
constexpr std::array<std::pair<SDL_Keycode, ScanCodes>, 21> extendedKeys = {{
    {SDLK_UP, scan::upKeys},
    {SDLK_DOWN, scan::downKeys},
    {SDLK_LEFT, scan::leftKeys},
    {SDLK_RIGHT, scan::rightKeys},
    {SDLK_HOME, scan::homeKeys},
    {SDLK_END, scan::endKeys},
    {SDLK_PAGEUP, scan::pageUpKeys},
    {SDLK_PAGEDOWN, scan::pageDownKeys},
    {SDLK_INSERT, scan::insertKeys},
    {SDLK_DELETE, scan::deleteKeys},
    {SDLK_F1, scan::functionKeys(1)},
    {SDLK_F2, scan::functionKeys(2)},
    {SDLK_F3, scan::functionKeys(3)},
    {SDLK_F4, scan::functionKeys(4)},
    {SDLK_F5, scan::functionKeys(5)},
    {SDLK_F6, scan::functionKeys(6)},
    {SDLK_F7, scan::functionKeys(7)},
    {SDLK_F8, scan::functionKeys(8)},
    {SDLK_F9, scan::functionKeys(9)},
    {SDLK_F10, scan::functionKeys(10)},
    {SDLK_F12, scan::functionKeys(12)},
}};

// The keypad without Num Lock: the cursor keys printed on it.
constexpr std::array<std::pair<SDL_Keycode, SDL_Keycode>, 10> keypadKeys = {{
    {SDLK_KP_8, SDLK_UP},
    {SDLK_KP_2, SDLK_DOWN},
    {SDLK_KP_4, SDLK_LEFT},
    {SDLK_KP_6, SDLK_RIGHT},
    {SDLK_KP_7, SDLK_HOME},
    {SDLK_KP_1, SDLK_END},
    {SDLK_KP_9, SDLK_PAGEUP},
    {SDLK_KP_3, SDLK_PAGEDOWN},
    {SDLK_KP_0, SDLK_INSERT},
    {SDLK_KP_PERIOD, SDLK_DELETE},
}};

SDL_Keycode withoutNumLock(SDL_Keycode code) {
  for (auto [keypad, cursor] : keypadKeys)
    if (keypad == code) return cursor;
  return code;
}

bool altHeld(Uint16 mod) {
  return mod & KMOD_LALT;
}

}  // namespace

std::optional<std::string> keyOfKeyDown(const SDL_Keysym& key) {
  SDL_Keycode code = key.mod & KMOD_NUM ? key.sym : withoutNumLock(key.sym);
  bool shift = key.mod & KMOD_SHIFT, ctrl = key.mod & KMOD_CTRL, alt = altHeld(key.mod);
  switch (code) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return enterKey;
    case SDLK_TAB:
      return shift ? extendedKey(scan::shiftTab) : tabKey;
    case SDLK_ESCAPE:
      return escapeKey;
    case SDLK_BACKSPACE:
      return backspaceKey;
    default:
      break;
  }
  for (auto [sdl, codes] : extendedKeys) {
    if (sdl != code) continue;
    unsigned char scanCode = codes.with(shift, ctrl, alt);
    if (scanCode == 0) return std::nullopt;
    return extendedKey(scanCode);
  }
  // Letters keep their key codes under every layout's own letters: SDL names them in lower case.
  if (alt) return altKey(static_cast<char32_t>(code));
  if (ctrl && code >= SDLK_a && code <= SDLK_z)
    return std::string(1, static_cast<char>(code - SDLK_a + 1));
  return std::nullopt;
}

std::vector<std::string> keysOfText(const char* utf8, Uint16 mod) {
  std::vector<std::string> keys;
  std::string_view text(utf8);
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    // Below 32 a code would be a control key (the glyph ♪ shares its code with Enter).
    int code = c == 127 ? -1 : unicodeToCp437(c);
    if (code < 32 || (altHeld(mod) && altKey(c))) continue;  // that key gave its Alt code
    keys.emplace_back(1, static_cast<char>(code));
  }
  return keys;
}
