#include "game/abort_dialog.h"

#include <array>
#include <string>
#include <string_view>

#include "art/screen_snapshot.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "game/game_state.h"
#include "shell/error_report.h"
#include "shell/pending_keys.h"

namespace {

constexpr std::array<std::string_view, 5> dialogBox = {
    "╔════════════════════════╗"_cp437, "║                        ║"_cp437,
    "║  Spel afbreken? (J/N)  ║"_cp437, "║                        ║"_cp437,
    "╚════════════════════════╝"_cp437,
};

}  // namespace

void confirmAbort() {
  const ScreenSnapshot snapshot = saveScreen();
  console.setColor(15, 3);
  for (std::size_t line = 0; line < dialogBox.size(); ++line) {
    console.locate(11 + static_cast<int>(line), 27, false);
    console.print(dialogBox[line]);
    console.newLine();
  }
  discardPendingKeys();  // a second Escape or anything else typed before the question was asked

  std::string key;
  while (key != "J" && key != "N") {
    key = foldedToUpper(console.pollKey());
    if (!key.empty() && key != "J" && key != "N") {
      errorBeep();
      key.clear();
    }
  }
  if (key == "J") game.gameAborted = 1;
  restoreScreen(snapshot);
}

void escapeCheck() {
  if (console.pollKey() == escapeKey) confirmAbort();
}
