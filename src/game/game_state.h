#pragma once
// The program-wide variables through which the game's procedures talk to each other.
#include <array>
#include <string>

struct GameState {
  short wordCount = 0;
  short roundsPerGame = 0;
  std::array<std::string, 776> wordList;  // entries 1..775; entry 0 stays empty
  short playerCount = 0;
  short roundNumber = 0;
  std::string currentWord;
  std::string sortedLetters;
  std::array<std::string, 51> arrangements;  // 0 is the word, 30 the most shuffled
  short roundPoints = 0;
  short answeringPlayer = 0;
  short answerCorrect = 0;
  short timeUp = 0;
  short gameAborted = 0;
  std::array<short, 5> totalScore{};  // players 1..3
};

extern GameState game;
