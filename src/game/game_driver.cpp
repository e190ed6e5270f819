#include "game/game_driver.h"

#include <string>

#include "art/game_screen.h"
#include "console/console.h"
#include "console/cp437.h"
#include "game/abort_dialog.h"
#include "game/buzz_in.h"
#include "game/game_state.h"
#include "game/scoreboard.h"
#include "game/scrambler.h"
#include "game/verdicts.h"
#include "shell/shell_state.h"
#include "words/word_list.h"

std::vector<short> roundAward;

namespace {

std::string doubleRule() {
  std::string rule;
  for (int i = 0; i < 80; ++i) rule += "═"_cp437;
  return rule;
}

void drawLetterBand() {
  setDisplayColor({15, 4}, {0, 7});
  for (int row = letterBand.top; row <= letterBand.bottom; ++row) {
    console.locate(row, letterBand.left, false);
    console.print(row == letterBand.middleRow() ? std::string(80, ' ') : doubleRule());
    console.newLine();
  }
}

// Ten half-seconds, each followed by an Escape check.
void endOfRoundPause() {
  for (int i = 0; i < 10; ++i) {
    console.delay(0.5);
    escapeCheck();
    if (game.gameAborted) return;
  }
}

void playRound() {
  console.randomize();
  for (int i = 1; i <= game.playerCount; ++i) roundAward[static_cast<std::size_t>(i)] = 0;
  game.answerCorrect = 0;
  console.setColor(7, 0);
  blankRegion(wordArea);
  drawLetterBand();
  showRoundNumber();
  drawWord();
  prepareArrangements();
  runBuzzInPhase();
  if (game.gameAborted) return;
  settleRound();
  if (game.gameAborted) return;
  endOfRoundPause();
  if (game.gameAborted) return;
  clearMessageBox();
}

// The award table lives exactly as long as the game, however the game ends.
struct AwardTable {
  AwardTable() { roundAward.assign(static_cast<std::size_t>(game.playerCount) + 1, 0); }
  ~AwardTable() { roundAward = {}; }
};

}  // namespace

void playGame() {
  AwardTable awards;
  console.setColor(15, 0);
  console.clearScreen();
  for (int i = 1; i <= game.playerCount; ++i) game.totalScore[static_cast<std::size_t>(i)] = 0;
  drawGameScreen();
  for (game.roundNumber = 1; game.roundNumber <= game.roundsPerGame; ++game.roundNumber) {
    playRound();
    if (game.gameAborted) return;
  }
  showResult();
}
