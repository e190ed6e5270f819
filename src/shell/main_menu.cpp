#include "shell/main_menu.h"

#include <string>

#include "console/console.h"
#include "shell/error_report.h"
#include "shell/shell_state.h"

void showMainMenu() {
  console.setColor(15, 1);
  for (int row = 10; row <= 22; ++row) {
    console.locate(row, 5, false);
    console.print(std::string(71, ' '));
  }
  console.locate(15, 31, false);
  console.print("1. Letterhutsels spelen");
  console.newLine();
  console.locate(16, 31, false);
  console.print("2. Instrukties");
  console.newLine();
  console.locate(17, 31, false);
  console.print("9. Einde programma");
  console.newLine();
  console.locate(20, 30, false);
  console.print("Kies een mogelijkheid");

  while (!console.pollKey().empty()) {
  }
  std::string menuKey;
  while ((menuKey < "1" || menuKey > "2") && menuKey != "9") {
    menuKey = console.pollKey();
    if (menuKey != "1" && menuKey != "2" && menuKey != "9" && !menuKey.empty()) {
      errorBeep();
      menuKey.clear();
    }
  }
  shell.menuChoice = static_cast<short>(menuKey[0] - '0');
}
