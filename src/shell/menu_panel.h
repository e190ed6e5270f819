#pragma once
// The blue panel on which the main menu and the player count ask for a choice.
#include <span>
#include <string_view>

struct MenuLine {
  int row;
  int column;
  std::string_view text;
};

// White on blue from row `top` to row 22, columns 5 to 75: the choices, each ending its line,
// and the question under them.
struct Menu {
  int top;
  std::span<const MenuLine> choices;
  MenuLine question;
};

void drawMenu(const Menu& menu);
