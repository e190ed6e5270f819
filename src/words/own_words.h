#pragma once
// The players' own word list as the command line takes it: --words reads it into the game and
// says on stderr what became of it; --check-words reports on it, its spelling included.
#include <string>

#include "words/spelling_check.h"

// Reads the list at `path` into ownWords and ownWordsName, with a line on stderr for every word
// left out and one for the words that play. A list that cannot play is refused with one line on
// stderr: false.
bool takeWordFile(const std::string& path);

struct WordCheck {
  int status = 0;   // 0, or 2 when --words would refuse the list
  std::string out;  // the report: the words left out, those that play, those the dictionary lacks
  std::string err;  // the refusal, or that there is no dictionary to check the spelling with
};

WordCheck checkWordFile(const std::string& path, const std::string& dictionary = dutchDictionary);
