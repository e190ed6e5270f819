#pragma once

void confirmAbort();
// Takes one key; Escape opens the abort dialog, any other key is thrown away. Callers test
// game.gameAborted afterwards.
void escapeCheck();
