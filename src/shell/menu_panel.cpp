#include "shell/menu_panel.h"

#include <string>

#include "console/console.h"

void drawMenu(const Menu& menu) {
  console.setColor(15, 1);
  for (int row = menu.top; row <= 22; ++row) {
    console.locate(row, 5, false);
    console.print(std::string(71, ' '));
  }
  for (const MenuLine& choice : menu.choices) {
    console.locate(choice.row, choice.column, false);
    console.print(choice.text);
    console.newLine();
  }
  console.locate(menu.question.row, menu.question.column, false);
  console.print(menu.question.text);
}
