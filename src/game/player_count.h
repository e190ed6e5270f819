#pragma once
// The choice of one, two or three players before a game.
#include "shell/menu_panel.h"

// The choice's question, where the main menu asks its own: what tells the two screens apart.
inline constexpr MenuLine playerCountQuestion{20, 30, "Kies het aantal spelers"};

void selectPlayerCount();
