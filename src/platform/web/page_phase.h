#pragma once
// The screen at hand, as the page's buttons and its leaving need it: the program's composition
// (src/web_main.cpp) tells it, so that the backend itself reads no game state.
#include <array>
#include <string_view>

enum class PageScreen { menu, playerCount, instructions, round, answer, question, result };

// The names page/page.js knows the screens by, in the order of PageScreen.
inline constexpr std::array<std::string_view, 7> pageScreenNames = {
    "menu", "playerCount", "instructions", "round", "answer", "question", "result"};

struct PagePhase {
  PageScreen screen = PageScreen::menu;
  int players = 0;  // in a round: who may buzz

  bool operator==(const PagePhase&) const = default;
};
