#include <gtest/gtest.h>

#include "shell/error_report.h"
#include "shell/main_menu.h"
#include "shell/start_up.h"
#include "shell/title_screen.h"
#include "virtual_console.h"

namespace {

const std::string escape = "\x1b";
const std::string f1 = {'\0', 59};
const std::string up = {'\0', 'H'};

}  // namespace

class ShellTest : public VirtualConsoleTest {
 protected:
  // Runs the whole program to its end; the exit status, or -1 when it was still waiting for keys.
  int runProgram() {
    try {
      startUp();
    } catch (const ProgramEnd& end) {
      return end.status;
    } catch (const ScriptEnd&) {
      return -1;
    }
  }

  int beeps() const {
    int n = 0;
    for (const auto& t : backend->tones()) n += t.hz == 200 && t.ticks == 2;
    return n;
  }
};

TEST_F(ShellTest, TitleScreenOnBothDisplays) {
  for (bool color : {true, false}) {
    useDisplay(color);
    showTitleScreen();
    const int frame = color ? attribute(15, 4) : attribute(15, 0);
    const int inside = attribute(15, 1);
    std::string shade;
    for (int i = 0; i < 79; ++i) shade += "░";
    EXPECT_EQ(text(1, 1, 80), shade + " ");
    EXPECT_EQ(text(24, 1, 26), shade.substr(0, 26 * 3));
    EXPECT_EQ(text(2, 1, 5), "░░░╔═");
    EXPECT_EQ(text(2, 75, 6), "═╗░░░ ");
    EXPECT_EQ(text(12, 1, 5), "░░░║ ");
    EXPECT_EQ(text(12, 75, 6), " ║░░░ ");
    EXPECT_EQ(text(23, 1, 5), "░░░╚═");
    EXPECT_EQ(text(23, 75, 6), "═╝░░░ ");
    EXPECT_EQ(text(5, 8, 4), "█   ");   // the L of the banner
    EXPECT_EQ(text(9, 68, 4), "▄▄▄█");  // the foot of the last S
    EXPECT_EQ(text(24, 27, 26), " ZUM Software - Linux 2026");
    for (int row = 1; row <= 24; ++row) {
      for (int col = 1; col <= 80; ++col) {
        int expected = frame;
        if (col == 80) expected = attribute(15, 0);
        if (row >= 3 && row <= 22 && col >= 5 && col <= 75) expected = inside;
        if (row == 24 && col >= 27 && col <= 52) expected = attribute(15, 0);
        ASSERT_EQ(attributeAt(row, col), expected) << row << "," << col << " colour " << color;
      }
    }
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(text(25, col, 1), " ");
    EXPECT_EQ(console.attribute(), attribute(15, 0));
  }
}

TEST_F(ShellTest, MenuBoxOverTheTitleScreen) {
  showTitleScreen();
  backend->keyAt(5, "1");
  run(showMainMenu);
  EXPECT_EQ(shell.menuChoice, 1);
  EXPECT_EQ(text(15, 31, 23), "1. Letterhutsels spelen");
  EXPECT_EQ(text(16, 31, 14), "2. Instrukties");
  EXPECT_EQ(text(17, 31, 18), "9. Einde programma");
  EXPECT_EQ(text(20, 30, 21), "Kies een mogelijkheid");
  for (int row = 10; row <= 22; ++row)
    for (int col = 5; col <= 75; ++col) ASSERT_EQ(attributeAt(row, col), attribute(15, 1));
  EXPECT_EQ(text(9, 8, 4), "█▄▄▄");  // the banner stays above the box
  EXPECT_FALSE(console.cursorVisible());
}

TEST_F(ShellTest, MenuKeys) {
  struct Case {
    std::vector<std::string> keys;
    int choice;
    int beeps;
  };
  const Case cases[] = {
      {{"1"}, 1, 0},
      {{"2"}, 2, 0},
      {{"9"}, 9, 0},
      {{"3", "a", "\r", escape, f1, up, "0", "9"}, 9, 7},
      {{" ", "\t", "2"}, 2, 2},
  };
  for (const auto& c : cases) {
    useDisplay(true);
    double tick = 2;
    for (const auto& k : c.keys) backend->keyAt(tick++, k);
    ASSERT_TRUE(run(showMainMenu));
    EXPECT_EQ(shell.menuChoice, c.choice);
    EXPECT_EQ(beeps(), c.beeps);
  }
}

TEST_F(ShellTest, KeysTypedBeforeTheMenuAreDiscarded) {
  backend->keyAt(0, "1");
  backend->keyAt(0, "x");
  EXPECT_FALSE(run(showMainMenu));  // nothing left to choose with
  EXPECT_EQ(beeps(), 0);
}

TEST_F(ShellTest, NineEndsOnABlankGreyScreenAfterTheTones) {
  backend->keyAt(3, "x");
  backend->keyAt(4, "9");
  EXPECT_EQ(runProgram(), 0);
  EXPECT_TRUE(backend->closed());
  EXPECT_GE(backend->tick(), 5);  // the beep of "x", from tick 3, has played
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(charAt(row, col), ' ');
      ASSERT_EQ(attributeAt(row, col), attribute(7, 0));
    }
}

TEST_F(ShellTest, ProbeFindsTheDisplayKind) {
  for (bool color : {true, false}) {
    useDisplay(color);
    shell.videoSegment = 0;
    prepareScreen();
    EXPECT_EQ(shell.videoSegment, color ? colorSegment : monoSegment);
    EXPECT_EQ(console.attribute(), attribute(7, 0));
    EXPECT_EQ(charAt(1, 1), ' ');
  }
}

TEST_F(ShellTest, AfterTheInstructionsTheTitleAndMenuComeBack) {
  backend->keyAt(2, "2");
  backend->keyAt(4, escape);
  EXPECT_EQ(runProgram(), -1);
  EXPECT_EQ(text(15, 31, 23), "1. Letterhutsels spelen");
  EXPECT_EQ(text(2, 1, 4), "░░░╔");
}

TEST_F(ShellTest, ErrorTrapReportsOnRow25AndTheProgramGoesOn) {
  initGlobals();
  console.setColor(7, 0);
  console.locate(3, 3);
  console.locate(99, 1);
  EXPECT_EQ(shell.errorCode, illegalFunctionCall);
  std::string expected = "Fout 5 op adres " + std::to_string(console.errorPlace()) + " ";
  EXPECT_EQ(text(25, 1, static_cast<int>(expected.size())), expected);
  console.print("x");  // the program goes on
  EXPECT_EQ(text(25, static_cast<int>(expected.size()) + 1, 1), "x");
}

TEST_F(ShellTest, FatalErrorEndsTheProgram) {
  initGlobals();
  EXPECT_THROW(console.fail(corruptedTextMemory, Console::Place::current()), ProgramEnd);
  EXPECT_EQ(text(25, 1, 4), "    ");
}
