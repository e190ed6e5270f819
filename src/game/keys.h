#pragma once
// Keys as the console's pollKey gives them, and the folding to upper case that the game applies.
#include <string>

inline const std::string escapeKey = "\x1b";
inline const std::string enterKey = "\r";
inline const std::string tabKey = "\t";
inline const std::string backspaceKey = "\b";

// Extended keys: character 0 and the scan character.
inline const std::string leftKey{'\0', 'K'};
inline const std::string rightKey{'\0', 'M'};
inline const std::string homeKey{'\0', 'G'};
inline const std::string endKey{'\0', 'O'};
inline const std::string insertKey{'\0', 'R'};
inline const std::string deleteKey{'\0', 'S'};

// Folds a..z to A..Z. An extended key is left whole: its scan byte is no letter, and folding it
// would turn one key into another (Ctrl-Left, scan "s", into Delete, scan "S").
inline std::string foldedToUpper(std::string key) {
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z')
    key[0] = static_cast<char>(key[0] - 'a' + 'A');
  return key;
}
