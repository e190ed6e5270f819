#pragma once

void showRoundNumber();
void showScores();
void showResult();
