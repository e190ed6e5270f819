#include "words/word_list.h"

// In progress.
void loadWordList() {}
void drawWord() {}
