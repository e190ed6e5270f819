#pragma once
// The word list in the game state, and the draw of the round's word.

void loadWordList();
void drawWord();
