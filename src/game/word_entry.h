#pragma once
#include <string>

void enterAnswer(int player);
void editField(std::string& text, int width);
void onAnswerTimeUp();
