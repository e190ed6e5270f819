#pragma once
// The phones' panel: cells in the screen's own form (character and attribute) that a backend
// shows beside the 80x25 screen where it has room for them, never over it. The screen's cells
// stay as they are; only the block of screen and panel is placed together.
#include <array>
#include <cstdint>

#include "console/backend.h"

inline constexpr int sidePanelColumns = 34;
using SidePanel = std::array<std::uint16_t, sidePanelColumns * screenRows>;
