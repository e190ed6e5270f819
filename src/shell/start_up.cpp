#include "shell/start_up.h"

#include "art/block_font.h"
#include "console/console.h"
#include "game/game_driver.h"
#include "game/game_state.h"
#include "game/player_count.h"
#include "shell/error_report.h"
#include "shell/instructions.h"
#include "shell/join_screen.h"
#include "shell/main_menu.h"
#include "shell/pending_keys.h"
#include "shell/shell_state.h"
#include "shell/title_screen.h"
#include "words/word_list.h"

void startUp() {
  prepareScreen();
  initGlobals();
  loadWordList();
  initBlockFont();
  if (joinDesk) showJoinScreen();
  showTitleScreen();
  while (shell.quitRequested == 0) {
    game.gameAborted = 0;
    showMainMenu();
    switch (shell.menuChoice) {
      case 1:
        selectPlayerCount();
        if (game.gameAborted == 0) playGame();
        showTitleScreen();
        break;
      case 2:
        showInstructions();
        showTitleScreen();
        break;
      default:
        shell.quitRequested = 1;
    }
  }
  console.setColor(7, 0);
  console.clearScreen();
  console.endProgram();
}

void prepareScreen() {
  console.setTextMode();
  console.hideKeyLegend();
  console.setColor(0, 0);
  console.clearScreen();
  console.clearFunctionKeyTexts();
  discardPendingKeys();
  // An invisible "H" in the first cell: only the adapter that is really there holds it.
  console.locate(1, 1, false);
  console.print("H");
  console.newLine();
  if (console.readChar(1, 1) == console.readVideoByte(monoSegment, 0))
    shell.videoSegment = monoSegment;
  else
    shell.videoSegment = colorSegment;
  console.setColor(7, 0);
  console.clearScreen();
  console.randomize();
}

void initGlobals() {
  console.setErrorTrap(reportError);
  game.wordCount = 775;
  game.roundsPerGame = 10;
  shell.quitRequested = 0;
  game.gameAborted = 0;
}
