#pragma once
// The built-in words as data: the table from which start-up loads the word list.
#include <array>
#include <string_view>

// The game's 775 words in their stored order.
extern const std::array<std::string_view, 775> builtInWords;
