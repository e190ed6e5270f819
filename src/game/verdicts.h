#pragma once

enum class RoundOutcome { Right, NotGuessed, TimeUp, Wrong };

void settleRound();
void revealWord();
void showRight();
void showWrong();
void showNotGuessed();
void clearMessageBox();
