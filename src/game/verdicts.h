#pragma once
// The end of a round: its outcome, the verdict on screen with its tones, and the points.

enum class RoundOutcome { Right, NotGuessed, TimeUp, Wrong };

void settleRound();
void revealWord();
void showRight();
void showWrong();
void showNotGuessed();
void clearMessageBox();
