#include "art/game_screen.h"

// In progress.
void drawGameScreen() {}
