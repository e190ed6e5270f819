#pragma once
// Keys as the console's pollKey gives them, and the folding to upper case that the game applies.
#include <string>

inline const std::string escapeKey = "\x1b";
inline const std::string enterKey = "\r";
inline const std::string tabKey = "\t";
inline const std::string backspaceKey = "\b";

// Folds a..z to A..Z and leaves every other byte, extended keys included, as it is.
inline std::string foldedToUpper(std::string key) {
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}
