#pragma once

void loadWordList();
void drawWord();
