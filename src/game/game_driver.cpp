#include "game/game_driver.h"

// In progress.
std::vector<short> roundAward;
void playGame() {}
