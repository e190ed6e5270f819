#include "game/player_count.h"

#include <string>

#include "console/console.h"
#include "game/game_state.h"
#include "console/keys.h"
#include "shell/error_report.h"

void selectPlayerCount() {
  console.setColor(15, 1);
  for (int row = 11; row <= 22; ++row) {
    console.locate(row, 5, false);
    console.print(std::string(71, ' '));
  }
  console.locate(15, 35, false);
  console.print("1. 1 Speler");
  console.newLine();
  console.locate(16, 35, false);
  console.print("2. 2 Spelers");
  console.newLine();
  console.locate(17, 35, false);
  console.print("3. 3 Spelers");
  console.newLine();
  console.locate(20, 30, false);
  console.print("Kies het aantal spelers");

  while (!console.pollKey().empty()) {
  }
  std::string key;
  while (key < "1" || key > "3") {
    key = console.pollKey();
    if (key == escapeKey) {
      game.gameAborted = 1;
      return;
    }
    if (key != "1" && key != "2" && key != "3" && !key.empty()) {
      errorBeep();
      key.clear();
    }
  }
  game.playerCount = static_cast<short>(key[0] - '0');
}
