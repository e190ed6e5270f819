// The "Spel afbreken? (J/N)" dialog and the Escape check.
#include "game/abort_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/word_entry.h"
#include "virtual_console.h"

namespace {

const std::string escape = "\x1b";

// The dialog's question stands at row 13 from column 30 in this frame.
bool dialogShown(const RecordedFrame& frame) {
  std::string question;
  for (int column = 30; column < 50; ++column)
    question += static_cast<char>(frame.cells[static_cast<std::size_t>(12 * 80 + column - 1)]);
  return question == "Spel afbreken? (J/N)";
}

}  // namespace

class AbortDialog : public VirtualConsoleTest {
 protected:
  // A screen with something in every cell and colours that differ from the dialog's.
  void fillScreen() {
    for (int row = 1; row <= 24; ++row) {
      console.setColor(row % 16, row % 8);
      console.locate(row, 1);
      for (int column = 1; column <= 80; ++column)
        console.print(std::string(1, static_cast<char>('A' + (row + column) % 26)));
    }
    console.locate(6, 44);
    console.setColor(14, 2);
  }

  int beeps() const {
    int n = 0;
    for (const auto& t : backend->tones()) n += t.hz == 200 && t.ticks > 1.99 && t.ticks < 2.01;
    return n;
  }
};

TEST_F(AbortDialog, OnlyJOrNInEitherCaseCloseItAndEveryOtherKeyBeeps) {
  struct Case {
    std::vector<std::string> answer;
    short abortedBefore;
    short abortedAfter;
    int beeps;
  };
  const Case cases[] = {
      {{"J"}, 0, 1, 0},
      {{"j"}, 0, 1, 0},
      {{"N"}, 0, 0, 0},
      {{"n"}, 0, 0, 0},
      {{escape, "x", "1", "\r", std::string{'\0', 'H'}, "n"}, 0, 0, 5},
      {{"Y", "J"}, 0, 1, 1},
      {{"N"}, 1, 1, 0},  // N never clears an abort decided elsewhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    useDisplay(true);
    fillScreen();
    game.gameAborted = c.abortedBefore;
    const ScreenCells before = console.cells();
    const int attribute = console.attribute();
    double tick = 1;
    for (const auto& key : c.answer) backend->keyAt(tick++, key);

    ASSERT_TRUE(run(confirmAbort));
    EXPECT_EQ(game.gameAborted, c.abortedAfter);
    EXPECT_EQ(beeps(), c.beeps);
    EXPECT_NEAR(backend->tick(), tick - 1, 0.01);  // closed at the answer, not later
    EXPECT_EQ(console.cells(), before);
    EXPECT_EQ(console.cursorRow(), 6);
    EXPECT_EQ(console.cursorColumn(), 44);
    EXPECT_EQ(console.attribute(), attribute);
  }
}

TEST_F(AbortDialog, BoxStandsInTheMiddleWithTheCursorHidden) {
  fillScreen();
  backend->keyAt(5, "N");
  ASSERT_TRUE(run(confirmAbort));
  const RecordedFrame* open = nullptr;
  for (const auto& frame : backend->frames())
    if (dialogShown(frame)) open = &frame;
  ASSERT_NE(open, nullptr);
  const char* box[] = {
      "╔════════════════════════╗", "║                        ║", "║  Spel afbreken? (J/N)  ║",
      "║                        ║", "╚════════════════════════╝",
  };
  for (int row = 11; row <= 15; ++row) {
    std::string line;
    for (int column = 27; column <= 52; ++column) {
      const std::uint16_t cell = open->cells[static_cast<std::size_t>((row - 1) * 80 + column - 1)];
      line += static_cast<char>(cell & 0xFF);
      EXPECT_EQ(cell >> 8, attribute(15, 3)) << row << "," << column;
    }
    EXPECT_EQ(utf8(line), box[row - 11]);
  }
  EXPECT_FALSE(open->cursor.visible);
}

TEST_F(AbortDialog, KeysTypedBeforeTheBoxAreDiscarded) {
  backend->keyAt(0, escape);
  backend->keyAt(0, "J");
  backend->keyAt(2, "n");
  ASSERT_TRUE(run(confirmAbort));
  EXPECT_EQ(game.gameAborted, 0);
  EXPECT_EQ(beeps(), 0);
}

// After N the field looks as before and typing goes on in it, in its colour and at its place.
TEST_F(AbortDialog, AfterNTheAnswerFieldGoesOnAsBefore) {
  game.currentWord = "AARDAPPEL";
  backend->stopAtTick(5000);
  backend->typeAt(1, "AB");
  backend->keyAt(3, escape);
  backend->keyAt(6, "N");
  backend->typeAt(7, "C\r");
  ASSERT_TRUE(run([] { enterAnswer(1); }));

  const auto& frames = backend->frames();
  const RecordedFrame* beforeEscape = nullptr;
  const RecordedFrame* afterN = nullptr;
  for (const auto& frame : frames) {
    if (frame.tick < 3) beforeEscape = &frame;
    if (!afterN && frame.tick >= 6) afterN = &frame;
  }
  ASSERT_NE(beforeEscape, nullptr);
  ASSERT_NE(afterN, nullptr);
  EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), dialogShown));
  EXPECT_EQ(afterN->cells, beforeEscape->cells);
  EXPECT_EQ(afterN->cursor.row, 21);
  EXPECT_EQ(afterN->cursor.column, 30);
  EXPECT_TRUE(afterN->cursor.visible);

  EXPECT_EQ(text(21, 28, 9), "ABC      ");
  for (int column = 28; column <= 36; ++column)
    EXPECT_EQ(attributeAt(21, column), attribute(0, 7)) << column;
  EXPECT_EQ(game.gameAborted, 0);
  EXPECT_EQ(game.answerCorrect, 0);
}

TEST_F(AbortDialog, EscapeCheckTakesOneKeyAndOpensTheDialogOnlyOnEscape) {
  backend->keyAt(0, "x");
  backend->keyAt(0, escape);
  escapeCheck();  // takes the x and throws it away
  EXPECT_EQ(game.gameAborted, 0);
  backend->keyAt(1, "J");
  ASSERT_TRUE(run(escapeCheck));
  EXPECT_EQ(game.gameAborted, 1);
  EXPECT_NEAR(backend->tick(), 1, 0.01);

  useDisplay(true);
  ASSERT_TRUE(run(escapeCheck));  // no key: returns at once
  EXPECT_NEAR(backend->tick(), 0, 0.01);
}
