#include "words/word_list.h"

#include <cmath>
#include <cstddef>

#include "console/console.h"
#include "game/game_state.h"
#include "words/word_table.h"

void loadWordList() {
  for (std::size_t i = 0; i < builtInWords.size(); ++i)
    game.wordList[i + 1] = std::string(builtInWords[i]);
}

// Every entry 1..775 equally likely; random() stays below 1, so the index never passes 775.
void drawWord() {
  const double r = console.random();
  const auto index = 1 + static_cast<std::size_t>(std::floor(r * builtInWords.size()));
  game.currentWord = game.wordList[index];
}
