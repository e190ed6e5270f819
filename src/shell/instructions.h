#pragma once
// The three pages of instructions, turned with PgUp and PgDn.

void showInstructions();
void drawInstructionPage(int n);
