#include "shell/instructions.h"

// In progress.
void showInstructions() {}
void drawInstructionPage(int) {}
