#include "game/player_count.h"

#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "game/game_state.h"
#include "shell/error_report.h"
#include "shell/pending_keys.h"

namespace {

constexpr MenuLine choices[] = {
    {15, 35, "1. 1 Speler"},
    {16, 35, "2. 2 Spelers"},
    {17, 35, "3. 3 Spelers"},
};
// One row shorter than the main menu's panel, whose blank top row stays.
constexpr Menu playerCountMenu{11, choices, playerCountQuestion};

}  // namespace

void selectPlayerCount() {
  drawMenu(playerCountMenu);
  discardPendingKeys();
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
