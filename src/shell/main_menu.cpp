#include "shell/main_menu.h"

#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "shell/error_report.h"
#include "shell/join_screen.h"
#include "shell/menu_panel.h"
#include "shell/pending_keys.h"
#include "shell/shell_state.h"
#include "shell/title_screen.h"

namespace {

constexpr MenuLine choices[] = {
    {15, 31, "1. Letterhutsels spelen"},
    {16, 31, "2. Instrukties"},
    {17, 31, "9. Einde programma"},
};
constexpr Menu mainMenu{10, choices, {20, 30, "Kies een mogelijkheid"}};

}  // namespace

void showMainMenu() {
  drawMenu(mainMenu);
  discardPendingKeys();
  std::string menuKey;
  while ((menuKey < "1" || menuKey > "2") && menuKey != "9") {
    menuKey = console.pollKey();
    if (menuKey == functionKey(2) && joinDesk) {
      showJoinScreen();
      showTitleScreen();
      drawMenu(mainMenu);
      discardPendingKeys();
      menuKey.clear();
    } else if (menuKey != "1" && menuKey != "2" && menuKey != "9" && !menuKey.empty()) {
      errorBeep();
      menuKey.clear();
    }
  }
  shell.menuChoice = static_cast<short>(menuKey[0] - '0');
}
