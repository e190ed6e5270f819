#pragma once
// The one key vocabulary: keys as pollKey gives them, named once for every backend and the game.
// An ordinary key is one character; an extended key is character 0 and the PC's scan code.
#include <optional>
#include <string>
#include <string_view>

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
inline constexpr unsigned char shiftF1 = 84;  // Shift, Ctrl and Alt with F1 to F10: ten codes each
inline constexpr unsigned char ctrlF1 = 94;
inline constexpr unsigned char altF1 = 104;
inline constexpr unsigned char ctrlLeft = 115;
inline constexpr unsigned char ctrlRight = 116;
inline constexpr unsigned char ctrlEnd = 117;
inline constexpr unsigned char ctrlPageDown = 118;
inline constexpr unsigned char ctrlHome = 119;
inline constexpr unsigned char alt1 = 120;  // Alt with 1 to 9 and 0 are 120 to 129
inline constexpr unsigned char altMinus = 130;
inline constexpr unsigned char altEquals = 131;
inline constexpr unsigned char ctrlPageUp = 132;
inline constexpr unsigned char f11 = 133;
inline constexpr unsigned char f12 = 134;
inline constexpr unsigned char shiftF11 = 135;  // and F12 one higher, likewise with Ctrl and Alt
inline constexpr unsigned char ctrlF11 = 137;
inline constexpr unsigned char altF11 = 139;
inline constexpr unsigned char ctrlUp = 141;
inline constexpr unsigned char ctrlDown = 145;
inline constexpr unsigned char ctrlInsert = 146;
inline constexpr unsigned char ctrlDelete = 147;
inline constexpr unsigned char altHome = 151;
inline constexpr unsigned char altUp = 152;
inline constexpr unsigned char altPageUp = 153;
inline constexpr unsigned char altLeft = 155;
inline constexpr unsigned char altRight = 157;
inline constexpr unsigned char altEnd = 159;
inline constexpr unsigned char altDown = 160;
inline constexpr unsigned char altPageDown = 161;
inline constexpr unsigned char altInsert = 162;
inline constexpr unsigned char altDelete = 163;

// Alt with a letter gives the scan code of the letter's key: the keyboard's rows from Q, A and Z.
constexpr unsigned char altLetter(char letter) {
  constexpr std::string_view rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  constexpr unsigned char rowStart[] = {16, 30, 44};
  for (int row = 0; row < 3; ++row)
    if (auto at = rows[row].find(letter); at != std::string_view::npos)
      return static_cast<unsigned char>(rowStart[row] + at);
  return 0;
}
}  // namespace scan

// An extended key's scan codes alone and with Shift, Ctrl or Alt; 0 where the PC gives nothing.
// The cursor and editing keys give the same code with Shift as without.
struct ScanCodes {
  unsigned char plain, shift, ctrl, alt;

  // Alt goes before Ctrl, Ctrl before Shift, as the PC has one code for each key at most.
  constexpr unsigned char with(bool shiftHeld, bool ctrlHeld, bool altHeld) const {
    return altHeld ? alt : ctrlHeld ? ctrl : shiftHeld ? shift : plain;
  }
};

namespace scan {
inline constexpr ScanCodes upKeys{up, up, ctrlUp, altUp};
inline constexpr ScanCodes downKeys{down, down, ctrlDown, altDown};
inline constexpr ScanCodes rightKeys{right, right, ctrlRight, altRight};
inline constexpr ScanCodes leftKeys{left, left, ctrlLeft, altLeft};
inline constexpr ScanCodes homeKeys{home, home, ctrlHome, altHome};
inline constexpr ScanCodes endKeys{end, end, ctrlEnd, altEnd};
inline constexpr ScanCodes insertKeys{insert, insert, ctrlInsert, altInsert};
inline constexpr ScanCodes deleteKeys{del, del, ctrlDelete, altDelete};
inline constexpr ScanCodes pageUpKeys{pageUp, pageUp, ctrlPageUp, altPageUp};
inline constexpr ScanCodes pageDownKeys{pageDown, pageDown, ctrlPageDown, altPageDown};

// F1 to F12.
constexpr ScanCodes functionKeys(int n) {
  auto at = [n](unsigned char first, int from) {
    return static_cast<unsigned char>(first + n - from);
  };
  if (n <= 10) return {at(f1, 1), at(shiftF1, 1), at(ctrlF1, 1), at(altF1, 1)};
  return {at(f11, 11), at(shiftF11, 11), at(ctrlF11, 11), at(altF11, 11)};
}
}  // namespace scan

inline std::string extendedKey(unsigned char scanCode) {
  return {'\0', static_cast<char>(scanCode)};
}

// Alt with a letter, a digit, "-" or "=": the keys the PC gives a code of their own with Alt.
inline std::optional<std::string> altKey(char32_t c) {
  if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
  if (c >= 'A' && c <= 'Z') return extendedKey(scan::altLetter(static_cast<char>(c)));
  if (c >= '1' && c <= '9') return extendedKey(static_cast<unsigned char>(scan::alt1 + c - '1'));
  if (c == '0') return extendedKey(scan::alt1 + 9);
  if (c == '-') return extendedKey(scan::altMinus);
  if (c == '=') return extendedKey(scan::altEquals);
  return std::nullopt;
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
