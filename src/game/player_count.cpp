#include "game/player_count.h"

// In progress.
void selectPlayerCount() {}
