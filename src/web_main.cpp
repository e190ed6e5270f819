// letterhutsels in a web page: the same program as the terminal's, on the page's console, which
// is told the screen at hand for its buttons.
#include <string_view>

#include "console/console.h"
#include "game/game_driver.h"
#include "game/game_state.h"
#include "platform/web/page_phase.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_words.h"
#include "shell/program_run.h"

namespace {

// Whether the screen shows `text` from (row, column), 1-based.
bool shows(int row, int column, std::string_view text) {
  const auto& cells = console.cells();
  auto first = static_cast<std::size_t>((row - 1) * screenColumns + column - 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((cells[first + i] & 0xFF) != static_cast<unsigned char>(text[i])) return false;
  }
  return true;
}

// A game runs exactly while its award table exists; the menus and the abort dialog are told by
// the lines they show.
PagePhase pagePhase() {
  if (!roundAward.empty()) {
    if (shows(13, 30, "Spel afbreken? (J/N)")) return {PageScreen::question};
    if (game.roundNumber > game.roundsPerGame) return {PageScreen::result};
    if (console.cursorVisible()) return {PageScreen::answer};
    return {PageScreen::round, game.playerCount};
  }
  if (shows(20, 30, "Kies het aantal spelers")) return {PageScreen::playerCount};
  if (shows(20, 30, "Kies een mogelijkheid")) return {PageScreen::menu};
  return {PageScreen::instructions};
}

}  // namespace

int main() {
  WebAudio sound;
  WebBackend backend(sound, pagePhase);
  takePageChoices();
  int status = runProgram(backend);
  backend.showEnd(status);
  return status;
}
