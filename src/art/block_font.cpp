#include "art/block_font.h"

// In progress.
const std::string& glyphRow(int, int) { static std::string none; return none; }
void initBlockFont() {}
