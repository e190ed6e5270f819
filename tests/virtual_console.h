#pragma once
// The fixture of the unit and scenario tests: a fresh program on the virtual console.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"
#include "game/game_state.h"
#include "platform/virtual/virtual_backend.h"
#include "shell/shell_state.h"

// The rest of the game layer's program-wide state (game/game_state.h lists it).
#include "art/block_font.h"
#include "art/screen_snapshot.h"
#include "game/game_driver.h"
#include "game/word_entry.h"
#include "words/word_list.h"

// CP437 text as UTF-8, so that failures show the glyphs.
inline std::string utf8(std::string_view cp437) {
  return utf8Of(cp437);
}

struct TrappedError {
  int code;
  int place;
};

class VirtualConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { useDisplay(true); }

  // Starts over on a colour (B800) or monochrome (B000) display.
  void useDisplay(bool color, std::uint32_t seed = 1) {
    backend = std::make_unique<VirtualBackend>(color, seed);
    backend->stopAtTick(1e6);  // no scenario runs for ever, whatever the script
    console.attach(*backend);
    console.setErrorTrap([this] { errors.push_back({console.errorCode(), console.errorPlace()}); });
    game = GameState{};
    shell = ShellState{};
    roundAward = {};
    blockFont = {};
    snapshotCells = {};
    ownWords.clear();
    ownWordsName.clear();
    answerSeconds = 25;
    shell.videoSegment = color ? colorSegment : monoSegment;
    errors.clear();
  }

  // Runs `procedure` until it returns (true) or the key script has run out (false).
  template <class Procedure>
  bool run(Procedure procedure) {
    try {
      procedure();
      return true;
    } catch (const ScriptEnd&) {
      return false;
    }
  }

  // `length` cells from row, column as UTF-8.
  std::string text(int row, int column, int length) const {
    std::string cells;
    for (int c = column; c < column + length; ++c) cells += static_cast<char>(charAt(row, c));
    return utf8(cells);
  }
  int charAt(int row, int column) const { return cell(row, column) & 0xFF; }
  int attributeAt(int row, int column) const { return cell(row, column) >> 8; }
  static int attribute(int foreground, int background) { return foreground | background << 4; }

  std::unique_ptr<VirtualBackend> backend;
  std::vector<TrappedError> errors;

 private:
  int cell(int row, int column) const {
    return console.cells()[static_cast<std::size_t>((row - 1) * screenColumns + column - 1)];
  }
};
