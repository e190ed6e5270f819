#pragma once
// The program-wide variables through which the game's procedures talk to each other.
#include <array>
#include <string>

// Beside `console`, `game` and `shell` (shell/shell_state.h), these are all the program-wide
// variables there are:
//   roundAward     game/game_driver.h      each player's points of the round, while a game runs
//   blockFont      art/block_font.h        the letter shapes, filled once at start-up
//   snapshotCells  art/screen_snapshot.h   the cells under the abort dialog while it is open
//   joinDesk       shell/join_screen.h     the phones' hub as the join screen sees it, if any
//   ownWords, ownWordsName  words/word_list.h  the players' own word list, if any
//   answerSeconds  game/word_entry.h       the answer field's time, 25 unless chosen
//   and the terminal backend's end-signal state: the signal caught and the actions it replaced.
// The test fixture (tests/virtual_console.h) starts every test with the first three afresh.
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
