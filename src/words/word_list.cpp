#include "words/word_list.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "console/console.h"
#include "game/game_state.h"
#include "words/word_reader.h"
#include "words/word_table.h"

std::vector<std::string> ownWords;
std::string ownWordsName;

namespace {

// An own list fills the table from its first entry, as far as the table goes.
std::size_t wordsInPlay() {
  return ownWords.empty() ? builtInWords.size() : std::min(ownWords.size(), maxOwnWords);
}

}  // namespace

void loadWordList() {
  if (ownWords.empty()) {
    for (std::size_t i = 0; i < builtInWords.size(); ++i)
      game.wordList[i + 1] = std::string(builtInWords[i]);
    return;
  }
  game.wordCount = static_cast<short>(wordsInPlay());
  for (std::size_t i = 0; i < wordsInPlay(); ++i) game.wordList[i + 1] = ownWords[i];
}

// Every entry equally likely; random() stays below 1, so the index never passes the last word.
void drawWord() {
  const double r = console.random();
  const auto index = 1 + static_cast<std::size_t>(std::floor(r * wordsInPlay()));
  game.currentWord = game.wordList[index];
}
