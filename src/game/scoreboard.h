#pragma once
// The round number, the score box, and the result screen after the last round.

void showRoundNumber();
void showScores();
void showResult();
