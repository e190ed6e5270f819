#include "game/scrambler.h"

// In progress.
void prepareArrangements() {}
void drawLetterList() {}
void drawArrangement(int) {}
