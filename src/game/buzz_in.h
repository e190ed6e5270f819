#pragma once
// The buzz-in phase: the word settles step by step until a player presses his key.

void runBuzzInPhase();
void drawBuzzPrompt();
