#pragma once

void prepareArrangements();
void drawLetterList();
void drawArrangement(int k);
