#pragma once
// The spelling of a word list checked against a dictionary of one word a line, as Debian's word
// lists are (OpenTaal's in wdutch). A word it does not hold may be a name or a typo: a warning to
// the list's writer, never a reason to leave the word out.
#include <istream>
#include <string>
#include <vector>

inline constexpr const char* dutchDictionary = "/usr/share/dict/dutch";

// The positions in `words` (folded as the game folds them) of those that no line of
// `dictionary`, folded the same way, gives.
std::vector<std::size_t> unknownWords(const std::vector<std::string>& words,
                                      std::istream& dictionary);
