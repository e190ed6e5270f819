#include "game/scoreboard.h"

#include <array>
#include <string>
#include <utility>

#include "art/game_screen.h"
#include "console/console.h"
#include "game/game_state.h"
#include "shell/pending_keys.h"
#include "shell/shell_state.h"
#include "shell/title_screen.h"

namespace {

constexpr std::array<const char*, 4> playerLabel = {"", "Speler 1 ...........",
                                                    "Speler 2 ...........", "Speler 3 ..........."};

void showScoreLine(int row, int player) {
  console.locate(row, scoreBox.left + 2, false);
  console.print("Speler");
  console.printNumber(player);
  console.print("....");
  console.printUsing("###", game.totalScore[static_cast<std::size_t>(player)]);
}

}  // namespace

void showRoundNumber() {
  setDisplayColor({15, 5}, {0, 7});
  console.locate(titleBar.middleRow(), 35, false);
  console.print("Woord :");
  console.printNumber(game.roundNumber);
  console.print("   ");
  console.setColor(7, 0);
  showScores();
}

void showScores() {
  console.setColor(7, 0);
  if (game.playerCount == 1) {
    showScoreLine(scoreBox.middleRow(), 1);
    return;
  }
  for (int i = 1; i <= game.playerCount; ++i) showScoreLine(scoreBox.top + i, i);
}

void showResult() {
  showTitleScreen();
  std::array<int, 4> rankedPlayer{}, rankedScore{};
  for (int i = 1; i <= game.playerCount; ++i) {
    rankedPlayer[static_cast<std::size_t>(i)] = i;
    rankedScore[static_cast<std::size_t>(i)] = game.totalScore[static_cast<std::size_t>(i)];
  }
  for (std::size_t i = 1; i <= static_cast<std::size_t>(game.playerCount); ++i)
    for (std::size_t j = i + 1; j <= static_cast<std::size_t>(game.playerCount); ++j)
      if (rankedScore[i] < rankedScore[j]) {
        std::swap(rankedPlayer[i], rankedPlayer[j]);
        std::swap(rankedScore[i], rankedScore[j]);
      }

  console.setColor(15, 1);
  console.locate(12, 37, false);
  console.print("UITSLAG");
  for (int i = 1; i <= game.playerCount; ++i) {
    console.locate(14 + i, 26, false);
    console.printUsing("##", i);
    console.print(".");
    console.locate(14 + i, 31, false);
    console.print(playerLabel[static_cast<std::size_t>(rankedPlayer[static_cast<std::size_t>(i)])]);
    console.locate(14 + i, 51, false);
    console.printUsing("####", rankedScore[static_cast<std::size_t>(i)]);
  }
  console.locate(21, 32, false);
  console.print("Druk op een toets");

  discardPendingKeys();
  while (console.pollKey().empty()) {
  }
}
