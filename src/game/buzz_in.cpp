#include "game/buzz_in.h"

// In progress.
void runBuzzInPhase() {}
void drawBuzzPrompt() {}
