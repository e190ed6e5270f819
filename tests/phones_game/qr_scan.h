#pragma once
// What a QR scanner reads in a picture (Debian's zbarimg), as a phone's camera would: the text of
// every code it finds, one a line.
#include <cstdint>
#include <span>
#include <string>

// `grey` holds width x height pixels, row by row, 0 black and 255 white.
std::string scannedCodes(std::span<const std::uint8_t> grey, int width, int height);
