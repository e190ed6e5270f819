#pragma once
// The choice of one, two or three players before a game.

void selectPlayerCount();
