#include "game/buzz_in.h"

#include <array>
#include <string>
#include <string_view>

#include "art/game_screen.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "game/abort_dialog.h"
#include "game/game_state.h"
#include "game/scrambler.h"
#include "game/word_entry.h"
#include "shell/error_report.h"

namespace {

constexpr std::string_view promptTop =
    "╔═════════════════════════════════════════════════════╗"_cp437;
constexpr std::string_view promptTitle =
    "║   DRUK OP DE VOLGENDE TOETS ALS U HET WOORD WEET:   ║"_cp437;
constexpr std::string_view promptEmpty =
    "║                                                     ║"_cp437;
constexpr std::array<std::string_view, 3> promptPlayer = {
    "║               Speler 1: [1] of [SPATIE]             ║"_cp437,
    "║               Speler 2: [2] of [ENTER]              ║"_cp437,
    "║               Speler 3: [3] of [TAB]                ║"_cp437,
};
constexpr std::string_view promptBottom =
    "╚═════════════════════════════════════════════════════╝"_cp437;

void chime() {
  console.sound(300, 0.3);
  console.sound(500, 0.3);
  console.sound(300, 0.3);
}

// The player whose buzz key this is, 0 for any other key.
int buzzKeyPlayer(const std::string& key) {
  if (key == "1" || key == " ") return 1;
  if (key == "2" || key == enterKey) return 2;
  if (key == "3" || key == tabKey) return 3;
  return 0;
}

// One poll of a step: a buzz key of a player in the game sets answeringPlayer, Escape opens the
// abort dialog, every other key beeps.
void takeBuzzKey() {
  game.answeringPlayer = 0;
  std::string key = foldedToUpper(console.pollKey());
  if (key.empty()) return;
  if (key == escapeKey) {
    confirmAbort();
    return;
  }
  int player = buzzKeyPlayer(key);
  if (player >= 1 && player <= game.playerCount)
    game.answeringPlayer = static_cast<short>(player);
  else
    errorBeep();
}

}  // namespace

void runBuzzInPhase() {
  console.setColor(7, 0);
  blankRegion(wordArea);
  drawLetterList();
  drawBuzzPrompt();
  if (game.gameAborted) return;

  for (game.roundPoints = 30; game.roundPoints >= 0; --game.roundPoints) {
    chime();
    drawArrangement(game.roundPoints);
    console.setColor(15, 0);
    console.locate(pointsField.top, pointsField.left, false);
    console.printUsing("##", game.roundPoints);
    if (game.roundPoints >= 1) {
      for (int poll = 1; poll <= 40; ++poll) {
        console.delay(0.05);
        takeBuzzKey();
        if (game.gameAborted) return;
        if (game.answeringPlayer != 0) {
          enterAnswer(game.answeringPlayer);
          if (game.gameAborted) return;
          break;
        }
      }
    }
    if (game.answeringPlayer != 0) return;
  }
}

void drawBuzzPrompt() {
  console.setColor(7, 0);
  const std::array<std::string_view, 8> lines = {
      promptTop,
      promptTitle,
      promptEmpty,
      promptPlayer[0],
      game.playerCount >= 2 ? promptPlayer[1] : promptEmpty,
      game.playerCount == 3 ? promptPlayer[2] : promptEmpty,
      promptEmpty,
      promptBottom,
  };
  for (int i = 0; i < 8; ++i) {
    console.locate(messageBox.top + i, messageBox.left, false);
    console.print(lines[static_cast<std::size_t>(i)]);
  }
  for (std::string key; !(key = console.pollKey()).empty();) {
    if (key != escapeKey) continue;
    confirmAbort();
    if (game.gameAborted) return;
  }
}
