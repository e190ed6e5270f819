#include "platform/window/window_keys.h"

#include <array>
#include <utility>

#include "console/cp437.h"
#include "console/keys.h"

namespace {

constexpr std::array<std::pair<SDL_Keycode, unsigned char>, 20> scanCodes = {{
    {SDLK_UP, scan::up},         {SDLK_DOWN, scan::down},
    {SDLK_LEFT, scan::left},     {SDLK_RIGHT, scan::right},
    {SDLK_HOME, scan::home},     {SDLK_END, scan::end},
    {SDLK_PAGEUP, scan::pageUp}, {SDLK_PAGEDOWN, scan::pageDown},
    {SDLK_INSERT, scan::insert}, {SDLK_DELETE, scan::del},
    {SDLK_F1, scan::f1},         {SDLK_F2, scan::f1 + 1},
    {SDLK_F3, scan::f1 + 2},     {SDLK_F4, scan::f1 + 3},
    {SDLK_F5, scan::f1 + 4},     {SDLK_F6, scan::f1 + 5},
    {SDLK_F7, scan::f1 + 6},     {SDLK_F8, scan::f1 + 7},
    {SDLK_F9, scan::f1 + 8},     {SDLK_F10, scan::f1 + 9},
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

}  // namespace

std::optional<std::string> keyOfKeyDown(const SDL_Keysym& key) {
  SDL_Keycode code = key.mod & KMOD_NUM ? key.sym : withoutNumLock(key.sym);
  switch (code) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return enterKey;
    case SDLK_TAB:
      return tabKey;
    case SDLK_ESCAPE:
      return escapeKey;
    case SDLK_BACKSPACE:
      return backspaceKey;
    default:
      break;
  }
  for (auto [sdl, scanCode] : scanCodes)
    if (sdl == code) return extendedKey(scanCode);
  return std::nullopt;
}

std::vector<std::string> keysOfText(const char* utf8) {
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
    if (code >= 32) keys.emplace_back(1, static_cast<char>(code));
  }
  return keys;
}
