#include "game/verdicts.h"

#include <string>
#include <string_view>

#include "art/block_font.h"
#include "art/game_screen.h"
#include "console/console.h"
#include "game/abort_dialog.h"
#include "game/game_driver.h"
#include "game/game_state.h"
#include "game/scoreboard.h"

namespace {

RoundOutcome roundOutcome() {
  if (game.answerCorrect == 1) return RoundOutcome::Right;
  if (game.answeringPlayer == 0) return RoundOutcome::NotGuessed;
  if (game.timeUp == 1) return RoundOutcome::TimeUp;
  return RoundOutcome::Wrong;
}

// A wrong answer or a time-out gives the points at stake to everybody but the one who buzzed.
void awardTheOthers() {
  for (int i = 1; i <= game.playerCount; ++i)
    if (i != game.answeringPlayer) roundAward[static_cast<std::size_t>(i)] = game.roundPoints;
}

// The word, then four letters one by one on row 23, each with two tones.
void showVerdictLetters(std::string_view letters, double firstTone, double secondTone) {
  revealWord();
  if (game.gameAborted) return;
  console.delay(0.5);
  escapeCheck();
  if (game.gameAborted) return;
  for (int i = 0; i < 4; ++i) {
    console.setColor(15, 0);
    console.locate(23, 26 + 2 * i, false);
    console.print(letters.substr(static_cast<std::size_t>(i), 1));
    console.sound(firstTone, 1);
    console.sound(secondTone, 1);
    console.delay(0.5);
    if (i == 3) break;
    escapeCheck();
    if (game.gameAborted) return;
  }
}

}  // namespace

void settleRound() {
  switch (roundOutcome()) {
    case RoundOutcome::Right:
      showRight();
      roundAward[static_cast<std::size_t>(game.answeringPlayer)] = game.roundPoints;
      break;
    case RoundOutcome::NotGuessed:
      showNotGuessed();
      break;
    case RoundOutcome::TimeUp:
      revealWord();
      awardTheOthers();
      break;
    case RoundOutcome::Wrong:
      showWrong();
      awardTheOthers();
      break;
  }
  if (game.gameAborted) return;
  for (int i = 1; i <= game.playerCount; ++i)
    game.totalScore[static_cast<std::size_t>(i)] += roundAward[static_cast<std::size_t>(i)];
  showScores();
}

void revealWord() {
  console.setColor(7, 0);
  blankRegion(wordArea);
  int column = wordColumn(static_cast<int>(game.currentWord.size()));
  console.setColor(14, 0);
  for (char letter : game.currentWord) {
    for (int r = 1; r <= 5; ++r) {
      console.locate(wordArea.top + r - 1, column, false);
      console.print(glyphRow(letter - 64, r));
      console.print("  ");
    }
    column += 6;
    console.sound(600, 1);
    console.delay(0.3);
    escapeCheck();
    if (game.gameAborted) return;
  }
}

void showRight() {
  showVerdictLetters("GOED", 750, 500);
}

void showWrong() {
  showVerdictLetters("FOUT", 350, 200);
}

void showNotGuessed() {
  clearMessageBox();
  console.setColor(15, 0);
  console.locate(20, 17, false);
  console.print("HET WOORD IS NIET GERADEN");
  for (int hz = 500; hz >= 50; hz -= 10) console.sound(hz, 1);
}

void clearMessageBox() {
  console.setColor(7, 0);
  blankRegion(messageBox.inside());
}
