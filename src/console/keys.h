#pragma once
// The one key vocabulary: keys as pollKey gives them, named once for every backend and the game.
// An ordinary key is one character; an extended key is character 0 and the PC's scan code.
#include <string>

// Scan codes of the PC's keyboard for the keys that have no character of their own.
namespace scan {
inline constexpr unsigned char shiftTab = 15;
inline constexpr unsigned char f1 = 59;  // F1 to F10 are 59 to 68
inline constexpr unsigned char home = 71;
inline constexpr unsigned char up = 72;
inline constexpr unsigned char pageUp = 73;
inline constexpr unsigned char left = 75;
inline constexpr unsigned char right = 77;
inline constexpr unsigned char end = 79;
inline constexpr unsigned char down = 80;
inline constexpr unsigned char pageDown = 81;
inline constexpr unsigned char insert = 82;
inline constexpr unsigned char del = 83;
inline constexpr unsigned char ctrlLeft = 115;
inline constexpr unsigned char ctrlRight = 116;
inline constexpr unsigned char f11 = 133;
inline constexpr unsigned char f12 = 134;
}  // namespace scan

inline std::string extendedKey(unsigned char scanCode) {
  return {'\0', static_cast<char>(scanCode)};
}
// F1 to F10.
inline std::string functionKey(int n) {
  return extendedKey(static_cast<unsigned char>(scan::f1 + n - 1));
}

inline const std::string escapeKey = "\x1b";
inline const std::string enterKey = "\r";
inline const std::string tabKey = "\t";
inline const std::string backspaceKey = "\b";

inline const std::string upKey = extendedKey(scan::up);
inline const std::string downKey = extendedKey(scan::down);
inline const std::string leftKey = extendedKey(scan::left);
inline const std::string rightKey = extendedKey(scan::right);
inline const std::string homeKey = extendedKey(scan::home);
inline const std::string endKey = extendedKey(scan::end);
inline const std::string pageUpKey = extendedKey(scan::pageUp);
inline const std::string pageDownKey = extendedKey(scan::pageDown);
inline const std::string insertKey = extendedKey(scan::insert);
inline const std::string deleteKey = extendedKey(scan::del);

// Folds a..z to A..Z. An extended key is left whole: its scan byte is no letter, and folding it
// would turn one key into another (Ctrl-Left, scan "s", into Delete, scan "S").
inline std::string foldedToUpper(std::string key) {
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z')
    key[0] = static_cast<char>(key[0] - 'a' + 'A');
  return key;
}
