#pragma once
// The round's letter arrangements, from the most shuffled to the word, and its sorted letters.

void prepareArrangements();
void drawLetterList();
void drawArrangement(int k);
