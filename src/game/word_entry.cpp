#include "game/word_entry.h"

// In progress.
void enterAnswer(int) {}
void editField(std::string&, int) {}
void onAnswerTimeUp() {}
