#include "shell/phone_phase.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "art/block_font.h"
#include "art/game_screen.h"
#include "console/console.h"
#include "console/cp437.h"
#include "game/game_driver.h"
#include "game/game_state.h"
#include "game/player_count.h"
#include "shell/join_screen.h"

namespace {

using Screen = phones::Phase::Screen;

constexpr int fieldRow = 21, fieldColumn = 28;  // where the answer field stands

unsigned char cellAt(int row, int column) {
  return static_cast<unsigned char>(
      console.cells()[static_cast<std::size_t>((row - 1) * screenColumns + column - 1)] & 0xFF);
}

constexpr unsigned char glyph(std::string_view cp437) {
  return static_cast<unsigned char>(cp437[0]);
}

std::string textAt(int row, int column, int width) {
  std::string text;
  for (int i = 0; i < width; ++i) {
    unsigned char c = cellAt(row, column + i);
    text += c >= ' ' && c < 127 ? static_cast<char>(c) : '?';
  }
  return text;
}

// The abort dialog's frame, over the word area and the letter band, where no frame stands else.
bool abortDialogOpen() {
  return cellAt(11, 27) == glyph("╔"_cp437) && cellAt(15, 27) == glyph("╚"_cp437);
}

// The buzz prompt's "DRUK OP DE VOLGENDE TOETS" and the points of this step beside it: the
// round's buzz loop stands, not a prompt left from an abandoned game.
bool buzzPromptStands() {
  std::string points = game.roundPoints < 10 ? " " : "";
  points += std::to_string(game.roundPoints);
  return textAt(messageBox.top + 1, messageBox.left + 4, 4) == "DRUK" &&
         textAt(pointsField.top, pointsField.left, 2) == points;
}

bool buzzOpen() {
  return game.answeringPlayer == 0 && game.roundPoints >= 1 && game.roundPoints <= 30 &&
         !console.cursorVisible() && !abortDialogOpen() && buzzPromptStands();
}

bool stands(int row, int column, std::string_view text) {
  return textAt(row, column, static_cast<int>(text.size())) == text;
}

// The entry box's "Speler N" stays in the message box from the buzz until the round's end, when
// the driver clears the box: the round is being settled, not yet begun again.
bool entryBoxStands() {
  return stands(19, 26, "Speler") && cellAt(19, 33) == '0' + game.answeringPlayer;
}

// The verdict as far as the screen shows it: its first letter is enough to know it.
std::string verdictShown() {
  if (stands(20, 17, "HET WOORD IS NIET GERADEN")) return "HET WOORD IS NIET GERADEN";
  if (game.answeringPlayer == 0 || !entryBoxStands()) return "";
  if (stands(23, 23, "UW TIJD IS OM")) return "UW TIJD IS OM";
  if (cellAt(23, 26) == 'G') return "GOED";
  if (cellAt(23, 26) == 'F') return "FOUT";
  return "";
}

// The word area holds the round's word in block letters, as the reveal leaves it.
bool wordShown() {
  const std::string& word = game.currentWord;
  int column = 41 - 3 * static_cast<int>(word.size());
  for (char letter : word) {
    for (int row = 1; row <= 5; ++row) {
      const std::string& glyphs = glyphRow(letter - 64, row);
      for (std::size_t i = 0; i < glyphs.size(); ++i)
        if (cellAt(wordArea.top + row - 1, column + static_cast<int>(i)) !=
            static_cast<unsigned char>(glyphs[i]))
          return false;
    }
    column += 6;
  }
  return !word.empty();
}

void fillVerdict(phones::Phase& phase) {
  phase.screen = Screen::verdict;
  phase.verdict = verdictShown();
  if (phase.verdict != "HET WOORD IS NIET GERADEN") phase.answered = game.answeringPlayer;
  if (wordShown()) phase.word = game.currentWord;
}

// The players in the order the result screen lists them, once it lists them.
void fillRanking(phones::Phase& phase) {
  if (!stands(12, 37, "UITSLAG")) return;
  for (int i = 1; i <= std::min<int>(game.playerCount, 3); ++i) {
    unsigned char digit = cellAt(14 + i, 38);
    if (digit < '1' || digit > '3') return;
    phase.ranking[static_cast<std::size_t>(i - 1)] = digit - '0';
  }
}

void fillGame(phones::Phase& phase) {
  phase.players = game.playerCount;
  phase.round = std::min(game.roundNumber, game.roundsPerGame);
  phase.points = std::max<int>(game.roundPoints, 0);
  for (std::size_t i = 0; i < 3; ++i) phase.scores[i] = game.totalScore[i + 1];
  if (game.roundNumber > game.roundsPerGame) {
    phase.screen = Screen::result;
    fillRanking(phase);
  } else if (game.answeringPlayer != 0 && console.timerSecondsLeft() > 0) {
    // The answer timer runs from the entry box to the field's close. Keys go in only while the
    // field waits for them, which is where the cursor shows: not while the box is drawn and the
    // keys typed before it are thrown away, not under the abort dialog.
    phase.screen = Screen::answer;
    if (console.cursorVisible()) phase.answering = game.answeringPlayer;
    phase.field = textAt(fieldRow, fieldColumn, static_cast<int>(game.currentWord.size()));
    phase.field.erase(phase.field.find_last_not_of(' ') + 1);
  } else if (buzzOpen()) {
    phase.screen = Screen::round;
    phase.buzzOpen = true;
  } else if ((game.answeringPlayer != 0 && entryBoxStands()) || !verdictShown().empty()) {
    fillVerdict(phase);
  } else {
    phase.screen = Screen::round;
  }
}

bool playerCountShown() {
  const MenuLine& question = playerCountQuestion;
  return textAt(question.row, question.column, static_cast<int>(question.text.size())) ==
         question.text;
}

}  // namespace

phones::Phase phonePhase() {
  phones::Phase phase;
  if (joinScreenShown())
    phase.screen = Screen::join;
  else if (roundAward.empty())  // the award table lives exactly as long as a game
    phase.screen = playerCountShown() ? Screen::playerCount : Screen::menu;
  else
    fillGame(phase);
  return phase;
}
