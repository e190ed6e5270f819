#pragma once
// One game: the game screen, ten rounds and the result.
#include <vector>

void playGame();

// Each player's points of the round being played, indexed 0..playerCount (0 unused). It exists
// while playGame runs.
extern std::vector<short> roundAward;
