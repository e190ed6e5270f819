#pragma once
// The block letters in which the game shows its words: five rows of four characters each.
#include <array>
#include <string>

// Letter 0..26 (A = 1), row 0..5; letter 0 and row 0 stay empty. Filled once at start-up.
extern std::array<std::array<std::string, 6>, 27> blockFont;

void initBlockFont();
// Row 1..5 of the block letter with index 1..26 (A..Z): 4 characters.
const std::string& glyphRow(int letter, int row);
