#pragma once
// The abort dialog, and the Escape check through which every waiting point of a game opens it.

void confirmAbort();
// Takes one key; Escape opens the abort dialog, any other key is thrown away. Callers test
// game.gameAborted afterwards.
void escapeCheck();
