// The round's letter arrangements and their two displays.
#include "game/scrambler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "art/block_font.h"
#include "virtual_console.h"
#include "words/word_list.h"

namespace {

// The last letter of `p` put back before position `position` (1-based).
std::string moved(const std::string& p, int position) {
  std::size_t at = static_cast<std::size_t>(position - 1);
  return p.substr(0, at) + p.back() + p.substr(at, p.size() - 1 - at);
}

// Per word length: the lowest insert position allowed at steps 1..30, one digit per step, and
// the steps whose position is fixed (at that floor).
struct Plan {
  const char* floors;
  std::set<int> fixedSteps;
};
const std::array<Plan, 4> plans = {{
    {"666666655555444443333322222111", {3, 8, 13, 18, 23, 28}},
    {"777776666655555444433332222111", {2, 6, 11, 16, 20, 24, 28}},
    {"877776666655555444433332222111", {2, 6, 11, 16, 20, 24, 28}},
    {"999888777666555444433332222111", {4, 7, 10, 13, 16, 20, 24, 28}},
}};

}  // namespace

class Scrambler : public VirtualConsoleTest {
 protected:
  // Checks every arrangement of the current word against the step plan of its length.
  void expectArrangementsFollowThePlan() {
    const std::string& word = game.currentWord;
    const int length = static_cast<int>(word.size());
    ASSERT_GE(length, 9) << word;
    ASSERT_LE(length, 12) << word;
    const Plan& plan = plans[static_cast<std::size_t>(length - 9)];
    ASSERT_EQ(game.arrangements[0], word);
    for (int k = 1; k <= 30; ++k) {
      const std::string& previous = game.arrangements[static_cast<std::size_t>(k - 1)];
      const std::string& shown = game.arrangements[static_cast<std::size_t>(k)];
      const int floor = plan.floors[k - 1] - '0';
      ASSERT_TRUE(std::is_permutation(shown.begin(), shown.end(), word.begin(), word.end()))
          << word << " " << k << " " << shown;
      ASSERT_EQ(shown.substr(0, static_cast<std::size_t>(floor - 1)),
                word.substr(0, static_cast<std::size_t>(floor - 1)))
          << word << " " << k << " " << shown;
      if (plan.fixedSteps.contains(k)) {
        ASSERT_EQ(shown, moved(previous, floor)) << word << " fixed step " << k;
      } else {
        bool fromAllowedPosition = false;
        for (int p = floor; p < length; ++p) fromAllowedPosition |= shown == moved(previous, p);
        ASSERT_TRUE(fromAllowedPosition)
            << word << " step " << k << ": " << previous << " -> " << shown;
      }
    }
  }
};

TEST_F(Scrambler, EveryWordOfTheListFollowsItsStepPlanUnderManySeeds) {
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    useDisplay(true, seed * 7919);
    game.wordCount = 775;
    loadWordList();
    ASSERT_EQ(game.wordList[775], "ZWANGERSCHAP") << "the word list is not loaded";
    console.randomize();
    for (int i = 1; i <= 775; ++i) {
      game.currentWord = game.wordList[static_cast<std::size_t>(i)];
      prepareArrangements();
      expectArrangementsFollowThePlan();
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_TRUE(errors.empty());
}

// The first step of a 9-letter word draws from 6..8; each position gives its own arrangement.
// Once arrangement 5 is AARDAPELP, positions 6 and 7 give back the word and only 8 passes, so the
// word returns only when none of the first 15 draws (out-of-range ones included) was an 8:
// (8/9)^15 x 2/3, about one time in nine.
TEST_F(Scrambler, AardappelTakesEachAllowedFirstStepAndReturnsToTheWordOnlyWhenDrawsRunOut) {
  game.currentWord = "AARDAPPEL";
  console.randomize();
  std::set<std::string> firstSteps;
  int afterAardapelp = 0, wordAgain = 0;
  for (int round = 0; round < 3000; ++round) {
    prepareArrangements();
    firstSteps.insert(game.arrangements[1]);
    if (game.arrangements[5] != "AARDAPELP") continue;
    ++afterAardapelp;
    if (game.arrangements[6] == "AARDAPPEL")
      ++wordAgain;
    else
      EXPECT_EQ(game.arrangements[6], "AARDAPEPL");
  }
  EXPECT_EQ(firstSteps, (std::set<std::string>{"AARDALPPE", "AARDAPLPE", "AARDAPPLE"}));
  ASSERT_GT(afterAardapelp, 100);
  EXPECT_GT(wordAgain, afterAardapelp * 5 / 100);
  EXPECT_LT(wordAgain, afterAardapelp * 30 / 100);
}

// Without other letters to move, no step can change anything: after more than 15 draws each step
// takes the unchanged arrangement instead of drawing for ever.
TEST_F(Scrambler, AWordOfOneLetterOnlyEndsWithEveryArrangementEqual) {
  for (const char* word : {"EEEEEEEEE", "OOOOOOOOOOOO"}) {
    game.currentWord = word;
    prepareArrangements();
    for (int k = 0; k <= 30; ++k) EXPECT_EQ(game.arrangements[static_cast<std::size_t>(k)], word);
  }
}

// A word without a step plan could never fill its table; an index outside the table has nothing
// to draw. Both go to the error trap and change nothing.
TEST_F(Scrambler, WordWithoutPlanAndIndexOutsideTheTableGoToTheErrorTrap) {
  game.arrangements[1] = "KEPT";
  for (const char* word : {"WOORDJE", "VERZEKERINGEN"}) {
    game.currentWord = word;
    prepareArrangements();
  }
  EXPECT_EQ(game.arrangements[0], "");
  EXPECT_EQ(game.arrangements[1], "KEPT");
  const ScreenCells before = console.cells();
  drawArrangement(-1);
  drawArrangement(51);
  EXPECT_EQ(console.cells(), before);
  ASSERT_EQ(errors.size(), 4u);
  for (const auto& e : errors) EXPECT_EQ(e.code, illegalFunctionCall);
}

TEST_F(Scrambler, LetterListIsSortedAndDrawnInTheBandColours) {
  struct Case {
    bool color;
    int foreground, background;
  };
  for (const Case c : {Case{true, 15, 4}, Case{false, 0, 7}}) {
    useDisplay(c.color);
    console.setColor(2, 1);
    console.clearScreen();
    game.currentWord = "AANGENAAM";
    prepareArrangements();
    EXPECT_EQ(game.sortedLetters, "AAAAEGMNN");
    drawLetterList();
    EXPECT_EQ(text(14, 30, 20), " A A A A E G M N N  ");
    for (int column = 31; column <= 48; ++column)
      EXPECT_EQ(attributeAt(14, column), attribute(c.foreground, c.background)) << column;
    EXPECT_EQ(attributeAt(14, 30), attribute(2, 1));
    EXPECT_EQ(attributeAt(14, 49), attribute(2, 1));
  }
}

TEST_F(Scrambler, ArrangementIsDrawnInBlockLettersAcrossItsColumns) {
  struct Case {
    const char* word;
    const char* arrangement;
    int first, last;  // columns, the trailing blanks of the last letter included
  };
  initBlockFont();
  ASSERT_EQ(utf8(glyphRow(1, 1)), "█▀▀█");
  for (const Case c :
       {Case{"AARDAPPEL", "LEPPADRAA", 14, 67}, Case{"ZWANGERSCHAP", "AWZNGERSCHAP", 5, 76}}) {
    console.setColor(2, 1);
    console.clearScreen();
    game.currentWord = c.word;
    game.arrangements[17] = c.arrangement;
    drawArrangement(17);
    const std::string arrangement = c.arrangement;
    for (std::size_t a = 0; a < arrangement.size(); ++a) {
      const int column = c.first + 6 * static_cast<int>(a);
      for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(text(6 + r, column, 6), utf8(glyphRow(arrangement[a] - 64, r)) + "  ")
            << c.word << " letter " << a + 1 << " row " << r;
    }
    for (int row = 6; row <= 12; ++row) {
      const bool drawn = row >= 7 && row <= 11;
      for (int column = c.first - 1; column <= c.last + 1; ++column) {
        const bool inside = drawn && column >= c.first && column <= c.last;
        EXPECT_EQ(attributeAt(row, column), inside ? attribute(14, 0) : attribute(2, 1))
            << c.word << " at " << row << "," << column;
      }
    }
  }
}
