#include "game/word_entry.h"

#include <array>
#include <string>
#include <string_view>

#include "art/game_screen.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "game/abort_dialog.h"
#include "game/game_state.h"
#include "shell/pending_keys.h"

short answerSeconds = 25;  // 455 ticks

namespace {

constexpr int fieldRow = 21;
constexpr int fieldColumn = 28;

// Over the whole message box.
constexpr std::array<std::string_view, 8> entryBox = {
    "╔═════════════════════════════════════════════════════╗"_cp437,
    "║                                                     ║"_cp437,
    "║                      Speler                         ║"_cp437,
    "║                                                     ║"_cp437,
    "║                 Woord:                              ║"_cp437,
    "║                                                     ║"_cp437,
    "║                                                     ║"_cp437,
    "╚═════════════════════════════════════════════════════╝"_cp437,
};

constexpr std::string_view timeUpNotice = "   UW TIJD IS OM         ";

void playerSignal(int player) {
  for (int beep = 1; beep <= player; ++beep) {
    console.sound(1000, 1);
    console.sound(30000, 1);  // above hearing: the pause between beeps
  }
}

void drawEntryBox(int player) {
  console.setColor(7, 0);
  for (std::size_t line = 0; line < entryBox.size(); ++line) {
    console.locate(messageBox.top + static_cast<int>(line), messageBox.left, false);
    console.print(entryBox[line]);
  }
  console.locate(19, 33);
  console.printUsing("#", player);
}

// The next key, folded to upper case; once the time is up, Enter instead of waiting further.
// timeUp becomes 1 inside pollKey: it runs the answer timer's handler, onAnswerTimeUp below.
std::string waitForFieldKey() {
  for (;;) {
    if (game.timeUp == 1) return enterKey;
    std::string key = foldedToUpper(console.pollKey());
    if (!key.empty()) return key;
  }
}

struct Field {
  int row;
  int column;
  int width;
  std::string& text;
  int position = 1;  // 1-based; the cursor stands on column + position - 1

  int length() const { return static_cast<int>(text.size()); }

  void redraw() {
    console.locate(row, column);
    console.print(text + std::string(static_cast<std::size_t>(width - length()), ' '));
    console.locate(row, column + position - 1, true);
  }

  void type(char c) {
    if (position > width) return;
    if (position <= length())
      text[static_cast<std::size_t>(position - 1)] = c;
    else
      text += c;
    ++position;
  }

  void backspace() {
    if (length() == 0 || position <= 1) return;
    text.erase(static_cast<std::size_t>(position - 2), 1);
    --position;
  }

  void act(const std::string& key) {
    if (key == leftKey) {
      if (position > 1) --position;
    } else if (key == rightKey) {
      if (position <= length())
        ++position;
      else
        type(' ');
    } else if (key == homeKey) {
      position = 1;
    } else if (key == endKey) {
      position = length() + 1;
    } else if (key == backspaceKey) {
      backspace();
    } else if (key == deleteKey) {
      // Steps over the character under the cursor and rubs it out; at the end of the text the
      // erase finds nothing, so nothing changes.
      if (position <= width && length() > 0) {
        ++position;
        backspace();
      }
    } else if (key == insertKey) {
      if (position <= length() || position == 1) {
        text.insert(static_cast<std::size_t>(position - 1), 1, ' ');
        if (length() > width) text.resize(static_cast<std::size_t>(width));
      }
    } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= ' ') {
      type(key[0]);
    }
  }
};

}  // namespace

void enterAnswer(int player) {
  playerSignal(player);
  drawEntryBox(player);

  game.timeUp = 0;
  console.setTimerEvent(answerSeconds, onAnswerTimeUp);
  console.timerEventOn();
  console.locate(fieldRow, fieldColumn);
  console.setColor(0, 7);
  std::string answer;
  editField(answer, static_cast<int>(game.currentWord.size()));
  console.timerEventOff();
  if (game.gameAborted) return;

  if (game.timeUp == 1) {
    console.setColor(15, 0);
    console.locate(23, 20);
    console.print(timeUpNotice);
    console.delay(1);
    game.answerCorrect = 0;
  } else {
    game.answerCorrect = answer == game.currentWord ? 1 : 0;
  }
  escapeCheck();
}

void editField(std::string& text, int width) {
  Field field{console.cursorRow(), console.cursorColumn(), width, text};
  text.clear();
  discardPendingKeys();  // keys typed before the field was there belong to nobody
  console.locate(field.row, field.column, false);
  console.print(std::string(static_cast<std::size_t>(width), ' '));

  for (std::string lastKey; lastKey != enterKey;) {
    if (lastKey == escapeKey) {
      confirmAbort();
      if (game.gameAborted) return;
    }
    field.redraw();
    lastKey = waitForFieldKey();
    console.sound(100, 0.1);  // the key click
    field.act(lastKey);
  }
  text.resize(static_cast<std::size_t>(width), ' ');
  console.locate(field.row, field.column, false);
}

void onAnswerTimeUp() {
  game.timeUp = 1;
  for (int round = 1; round <= 3; ++round)
    for (double hz : {300, 500, 700, 500, 300}) console.sound(hz, 0.5);
}
