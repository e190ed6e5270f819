#pragma once
// A word list read from a file: at most a byte more than a list may have, so that a large file
// costs no more than a refusal; a file that cannot be read is refused with the reason, in Dutch.
#include <string>

#include "words/word_reader.h"

WordReading readWordFile(const std::string& path);

// The last part of `path`, as the list is named where it shows.
std::string wordFileName(const std::string& path);
