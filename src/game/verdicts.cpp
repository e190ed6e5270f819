#include "game/verdicts.h"

// In progress.
void settleRound() {}
void revealWord() {}
void showRight() {}
void showWrong() {}
void showNotGuessed() {}
void clearMessageBox() {}
