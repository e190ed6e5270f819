#pragma once
// The join address as a QR code in code page 437's half blocks: two rows of modules to a row of
// text, light modules as the foreground's half or whole block, a quiet zone all round, so that a
// phone's camera reads it off any screen that shows the cells in light on dark.
#include <string>
#include <vector>

namespace phones {

// The rows of text cells, all of one length. Upper-case text of QR's alphanumeric set (digits,
// A to Z, " $%*+-./:") gives the smallest code. Throws std::runtime_error when the text does not
// fit a QR code.
std::vector<std::string> qrHalfBlocks(const std::string& text);

}  // namespace phones
