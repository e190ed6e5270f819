#pragma once
// Typing the answer against the clock: the entry box, the answer timer and the field.
#include <string>

void enterAnswer(int player);
void editField(std::string& text, int width);
void onAnswerTimeUp();
