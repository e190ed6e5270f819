#pragma once
// A picture of the virtual display as a PNG file (8-bit RGB, zlib from Debian).
#include "virtual_display.h"

// False when the file cannot be written.
bool writePng(const Picture& picture, const char* path);
