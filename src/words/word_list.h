#pragma once
// The word list in the game state, and the draw of the round's word.
#include <string>
#include <vector>

// The words of a list of the players' own (--words, or the web page's), in their order, and the
// list's name; no words: the built-in list plays.
extern std::vector<std::string> ownWords;
extern std::string ownWordsName;

void loadWordList();
void drawWord();
