#include "game/scoreboard.h"

// In progress.
void showRoundNumber() {}
void showScores() {}
void showResult() {}
