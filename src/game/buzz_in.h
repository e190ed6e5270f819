#pragma once

void runBuzzInPhase();
void drawBuzzPrompt();
