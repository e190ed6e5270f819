// The answer field, the entry box and the answer timer.
#include "game/word_entry.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "virtual_console.h"

namespace {

const std::string left{'\0', 'K'};
const std::string right{'\0', 'M'};
const std::string home{'\0', 'G'};
const std::string end{'\0', 'O'};
const std::string insert{'\0', 'R'};
const std::string del{'\0', 'S'};
const std::string up{'\0', 'H'};
const std::string f1{'\0', ';'};
const std::string backspace = "\b";

// Keys from parts: an extended key stays one key, any other part is one key per character.
std::vector<std::string> keys(std::initializer_list<std::string> parts) {
  std::vector<std::string> out;
  for (const std::string& part : parts) {
    if (!part.empty() && part[0] == '\0')
      out.push_back(part);
    else
      for (char c : part) out.emplace_back(1, c);
  }
  return out;
}

std::vector<RecordedTone> tonesAt(const std::vector<RecordedTone>& tones,
                                  std::initializer_list<double> hz) {
  std::vector<RecordedTone> out;
  for (const auto& t : tones)
    for (double h : hz)
      if (t.hz == h) out.push_back(t);
  return out;
}

}  // namespace

class FieldEditor : public VirtualConsoleTest {
 protected:
  struct Edit {
    std::string returned;
    CursorState waiting;  // the cursor while the field waited for its last key
    int clicks = 0;
  };

  // Types `typed` one tick apart into a field of `width` at row 21, column 28 in 0 on 7 on a
  // screen in 2 on 1, then Enter.
  Edit edit(const std::vector<std::string>& typed, int width) {
    console.setColor(2, 1);
    console.clearScreen();
    console.setColor(0, 7);
    console.locate(21, 28);
    double tick = 1;
    for (const auto& key : typed) backend->keyAt(tick++, key);
    backend->keyAt(tick, "\r");
    Edit e;
    EXPECT_TRUE(run([&] { editField(e.returned, width); }));
    for (const auto& frame : backend->frames())
      if (frame.cursor.visible) e.waiting = frame.cursor;
    for (const auto& t : backend->tones()) {
      EXPECT_EQ(t.hz, 100);
      EXPECT_NEAR(t.ticks, 0.1, 1e-9);
      ++e.clicks;
    }
    return e;
  }
};

TEST_F(FieldEditor, KeysActAsTheirTableSays) {
  struct Case {
    const char* what;
    std::vector<std::string> typed;
    std::string shown;  // the field's text without the blanks that pad it
    int cursorColumn;
    int width = 9;
  };
  const Case cases[] = {
      {"typing folds a..z only", keys({"aZ1\x82 "}), std::string("AZ1é "_cp437), 33},
      {"the field takes no more than its width", keys({"ABCDEFGHIJ"}), "ABCDEFGHI", 37},
      {"as wide as a 12-letter word", keys({"ABCDEFGHIJKLM"}), "ABCDEFGHIJKL", 40, 12},
      {"right moves inside the text", keys({"ABC", home, right, right, "X"}), "ABX", 31},
      {"right after the text types a blank", keys({"AB", right, "C"}), "AB C", 32},
      {"right after a full field", keys({"ABCDEFGHI", right}), "ABCDEFGHI", 37},
      {"left then a letter overtypes", keys({"ABC", left, "X"}), "ABX", 31},
      {"left stops at the first cell", keys({"A", left, left, "X"}), "X", 29},
      {"home and end", keys({"ABC", home, "X", end, "D"}), "XBCD", 32},
      {"backspace removes left of the cursor", keys({"ABC", left, backspace}), "AC", 29},
      {"backspace at the first cell", keys({"AB", home, backspace}), "AB", 28},
      {"delete removes under the cursor", keys({"ABC", home, del}), "BC", 28},
      {"delete at the end of the text", keys({"AB", del}), "AB", 30},
      {"delete in an empty field", keys({del}), "", 28},
      {"delete after a full field", keys({"ABCDEFGHI", del}), "ABCDEFGHI", 37},
      {"insert makes room under the cursor", keys({"ABC", left, insert}), "AB C", 30},
      {"insert at the first cell pushes the last out", keys({"ABCDEFGHI", home, insert}),
       " ABCDEFGH", 28},
      {"insert in an empty field", keys({insert, end}), " ", 29},
      {"insert after the text", keys({"A", insert}), "A", 29},
      {"other keys only click", keys({"\t", up, f1, "\x01"}), "", 28},
      {"an extended key with a lower-case scan is no letter key", keys({"AB", home, {'\0', 's'}}),
       "AB", 28},
      {"enter on an empty field", {}, "", 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useDisplay(true);
    const Edit e = edit(c.typed, c.width);
    std::string padded = c.shown;
    padded.resize(static_cast<std::size_t>(c.width), ' ');
    EXPECT_EQ(utf8(e.returned), utf8(padded));
    EXPECT_EQ(text(21, 28, c.width), utf8(padded));
    EXPECT_EQ(e.waiting.row, 21);
    EXPECT_EQ(e.waiting.column, c.cursorColumn);
    EXPECT_EQ(e.clicks, static_cast<int>(c.typed.size()) + 1);
    for (int column = 28; column < 28 + c.width; ++column)
      EXPECT_EQ(attributeAt(21, column), attribute(0, 7)) << column;
    EXPECT_EQ(attributeAt(21, 27), attribute(2, 1));
    EXPECT_EQ(attributeAt(21, 28 + c.width), attribute(2, 1));
    EXPECT_EQ(console.cursorRow(), 21);
    EXPECT_EQ(console.cursorColumn(), 28);
    EXPECT_FALSE(console.cursorVisible());
  }
}

TEST_F(FieldEditor, KeysTypedBeforeTheFieldAreDiscardedEscapeIncluded) {
  backend->keyAt(0, "2");
  backend->keyAt(0, "\x1b");
  const Edit e = edit(keys({"A"}), 9);
  EXPECT_EQ(e.returned, "A        ");
  EXPECT_EQ(e.clicks, 2);
  EXPECT_EQ(game.gameAborted, 0);
  for (const auto& frame : backend->frames())
    EXPECT_NE(frame.cells[12 * 80 + 29] & 0xFF, 'S') << "the abort dialog opened";
}

class AnswerEntry : public VirtualConsoleTest {
 protected:
  void SetUp() override {
    VirtualConsoleTest::SetUp();
    game.currentWord = "AARDAPPEL";
    backend->stopAtTick(5000);  // an entry that never ends fails instead of hanging
  }

  // The time-up melody's notes, checked to start at `tick` and to follow each other.
  void expectMelodyAt(const std::vector<RecordedTone>& notes, double tick) {
    const double hz[] = {300, 500, 700, 500, 300};
    ASSERT_EQ(notes.size(), 15u);
    for (std::size_t i = 0; i < notes.size(); ++i) {
      EXPECT_EQ(notes[i].hz, hz[i % 5]) << i;
      EXPECT_NEAR(notes[i].ticks, 0.5, 1e-9);
      EXPECT_NEAR(notes[i].startTick, tick + 0.5 * static_cast<double>(i), 1e-3) << i;
    }
  }
};

TEST_F(AnswerEntry, PlayerSignalAndEntryBox) {
  for (int player = 1; player <= 3; ++player) {
    useDisplay(true);
    game.currentWord = "AARDAPPEL";
    backend->stopAtTick(5000);
    backend->keyAt(1, "\r");
    ASSERT_TRUE(run([&] { enterAnswer(player); }));
    const auto& tones = backend->tones();
    ASSERT_EQ(tones.size(), static_cast<std::size_t>(2 * player + 1));
    for (int beep = 0; beep < player; ++beep) {
      const auto& tone = tones[static_cast<std::size_t>(2 * beep)];
      const auto& pause = tones[static_cast<std::size_t>(2 * beep + 1)];
      EXPECT_EQ(tone.hz, 1000);
      EXPECT_NEAR(tone.ticks, 1, 1e-9);
      EXPECT_EQ(pause.hz, 30000);
      EXPECT_NEAR(pause.ticks, 1, 1e-9);
      EXPECT_NEAR(tone.startTick, 2 * beep, 1e-3);
    }
    EXPECT_EQ(tones.back().hz, 100);  // the click of the Enter

    EXPECT_EQ(text(17, 3, 55), "╔═════════════════════════════════════════════════════╗");
    EXPECT_EQ(text(18, 3, 55), "║                                                     ║");
    EXPECT_EQ(text(19, 3, 55), "║                      Speler " + std::to_string(player) +
                                   "                       ║");
    EXPECT_EQ(text(21, 3, 25), "║                 Woord: ");
    EXPECT_EQ(text(21, 37, 21), "                    ║");
    EXPECT_EQ(text(23, 3, 55), "║                                                     ║");
    EXPECT_EQ(text(24, 3, 55), "╚═════════════════════════════════════════════════════╝");
    EXPECT_EQ(attributeAt(19, 3), attribute(7, 0));
    EXPECT_EQ(attributeAt(21, 28), attribute(0, 7));
    EXPECT_EQ(attributeAt(21, 36), attribute(0, 7));
    EXPECT_EQ(attributeAt(21, 37), attribute(7, 0));
    EXPECT_EQ(game.timeUp, 0);
    EXPECT_EQ(game.answerCorrect, 0);
  }
}

TEST_F(AnswerEntry, TimeRunsOutAfter455TicksAndEvenTheWholeWordCountsAsWrong) {
  game.answerCorrect = 1;
  backend->typeAt(1, "aardappel");
  ASSERT_TRUE(run([] { enterAnswer(1); }));
  EXPECT_EQ(game.timeUp, 1);
  EXPECT_EQ(game.answerCorrect, 0);
  expectMelodyAt(tonesAt(backend->tones(), {300, 500, 700}), 455);

  const std::string notice = "   UW TIJD IS OM         ";
  EXPECT_EQ(text(23, 20, 25), notice);
  EXPECT_EQ(attributeAt(23, 20), attribute(15, 0));
  EXPECT_EQ(attributeAt(23, 44), attribute(15, 0));
  double shownFrom = -1;
  for (const auto& frame : backend->frames()) {
    std::string row23;
    for (int column = 20; column < 45; ++column)
      row23 += static_cast<char>(frame.cells[static_cast<std::size_t>(22 * 80 + column - 1)]);
    if (row23 == notice) {
      shownFrom = frame.tick;
      break;
    }
  }
  EXPECT_NEAR(shownFrom, 455, 0.01);
  EXPECT_NEAR(backend->tick(), 455 + 18, 0.01);  // enterAnswer returns after the notice's second
  EXPECT_EQ(text(21, 28, 9), "AARDAPPEL");
}

TEST_F(AnswerEntry, TimerRunsOnInTheAbortDialogAndNThenEndsTheField) {
  backend->typeAt(1, "AB");
  backend->keyAt(3, "\x1b");
  backend->keyAt(950, "n");
  ASSERT_TRUE(run([] { enterAnswer(2); }));
  const auto melody = tonesAt(backend->tones(), {300, 500, 700});
  ASSERT_EQ(melody.size(), 30u);
  expectMelodyAt({melody.begin(), melody.begin() + 15}, 455);
  expectMelodyAt({melody.begin() + 15, melody.end()}, 910);
  for (const auto& frame : backend->frames()) {
    if (frame.tick <= 4 || frame.tick >= 950) continue;
    EXPECT_EQ(frame.cells[12 * 80 + 29] & 0xFF, 'S') << "the dialog is open at " << frame.tick;
  }
  EXPECT_EQ(game.timeUp, 1);
  EXPECT_EQ(game.answerCorrect, 0);
  EXPECT_EQ(game.gameAborted, 0);
  EXPECT_NEAR(backend->tick(), 950 + 18, 0.01);
  EXPECT_EQ(text(23, 20, 25), "   UW TIJD IS OM         ");
  EXPECT_EQ(text(21, 28, 9), "AB       ");
}
