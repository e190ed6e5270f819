#pragma once
// Typing the answer against the clock: the entry box, the answer timer and the field.
#include <string>

// The answer field's time in seconds: 25, or what the players chose (10 to 120).
extern short answerSeconds;

void enterAnswer(int player);
void editField(std::string& text, int width);
void onAnswerTimeUp();
