#pragma once
#include <string>

void initBlockFont();
// Row 1..5 of the block letter with index 1..26 (A..Z): 4 characters.
const std::string& glyphRow(int letter, int row);
