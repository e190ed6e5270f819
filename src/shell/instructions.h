#pragma once

void showInstructions();
void drawInstructionPage(int n);
