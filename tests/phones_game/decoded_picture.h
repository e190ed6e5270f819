#pragma once
// Cells drawn as the window draws them, in the PC's font, and read by a QR scanner (Debian's
// zbarimg): what a phone's camera would find in them.
#include <cstdint>
#include <span>
#include <string>

// The text of every code zbarimg finds in `columns` x (cells / columns) cells, one per line.
std::string decodedCells(std::span<const std::uint16_t> cells, int columns);
