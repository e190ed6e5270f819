#pragma once
#include <array>
#include <string_view>

// The game's 775 words in their stored order.
extern const std::array<std::string_view, 775> builtInWords;
