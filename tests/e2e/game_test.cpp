// A game on a real terminal as its players see it: from the menu into round 1, a buzz, a wrong
// answer with its verdict and points, and Escape with J back to the title screen and menu.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "pty_terminal.h"

namespace {

constexpr std::string_view menuPrompt = "Kies een mogelijkheid";
constexpr std::string_view countPrompt = "Kies het aantal spelers";
constexpr std::string_view dialogQuestion = "║  Spel afbreken? (J/N)  ║";
constexpr auto verdictTimeout = 10s;  // the reveal letter by letter, then the four letters

// From the menu, play with `players`: true once round 1 stands with its first arrangement and its
// 30 points. Each screen discards keys typed before it, so every key waits for its screen.
bool startGame(PtyTerminal& terminal, int players) {
  if (!terminal.waitForTextAt(20, 30, menuPrompt)) return false;
  terminal.send("1");
  if (!terminal.waitForTextAt(20, 30, countPrompt)) return false;
  terminal.send(std::to_string(players));
  return terminal.waitForTextAt(23, 68, "30");
}

// Buzzes with `key`: true once the answer field waits for letters.
bool buzz(PtyTerminal& terminal, std::string_view key) {
  terminal.send(key);
  return terminal.waitFor([&] { return terminal.cursorVisible(); });
}

std::string scoreLine(int player, int total) {
  std::string number = std::to_string(total);
  return "Speler " + std::to_string(player) + " ...." + std::string(3 - number.size(), ' ') +
         number;
}

// The answer field's cells: they stand in its colours, black on light grey.
int fieldWidth(const PtyTerminal& terminal) {
  int width = 0;
  while (terminal.cell(21, 28 + width).background == ansi::white) ++width;
  return width;
}

// Rows 7-11 hold a word of `length` block letters in yellow, and nothing beside it.
testing::AssertionResult revealed(const PtyTerminal& terminal, int length) {
  int first = 41 - 3 * length, last = 38 + 3 * length;
  for (int row = 7; row <= 11; ++row)
    for (int column = 1; column <= 80; ++column) {
      Cell cell = terminal.cell(row, column);
      bool inWord = column >= first && column <= last;
      if (!inWord && cell.text != " ")
        return testing::AssertionFailure() << "cell " << row << "," << column << " is not blank";
      if (inWord && cell.text != " " && cell.foreground != ansi::brightYellow)
        return testing::AssertionFailure()
               << "cell " << row << "," << column << " is colour " << cell.foreground;
    }
  for (int letter = 0; letter < length; ++letter) {
    std::string glyph;
    for (int row = 7; row <= 11; ++row) glyph += terminal.text(row, first + 6 * letter, 4);
    if (glyph.find_first_not_of(' ') == std::string::npos)
      return testing::AssertionFailure() << "letter " << letter + 1 << " is blank";
  }
  return testing::AssertionSuccess();
}

// Escape and J from anywhere in a game: the title screen and the menu again.
testing::AssertionResult abandoned(PtyTerminal& terminal) {
  terminal.send("\x1b");
  if (!terminal.waitForTextAt(13, 27, dialogQuestion))
    return testing::AssertionFailure() << "no dialog:\n" << terminal.screen();
  terminal.send("J");
  if (!terminal.waitForTextAt(20, 30, menuPrompt) ||
      !terminal.waitForTextAt(15, 31, "1. Letterhutsels spelen") ||
      !terminal.waitForTextAt(2, 4, "╔═══"))
    return testing::AssertionFailure() << "no menu:\n" << terminal.screen();
  return testing::AssertionSuccess();
}

TEST(Game, AWrongAnswerShowsTheWordAndFoutAndGivesTheOtherPlayerThePoints) {
  PtyTerminal terminal;
  ASSERT_TRUE(startGame(terminal, 2)) << terminal.screen();
  EXPECT_EQ(terminal.text(2, 35, 9), "Woord : 1");
  EXPECT_EQ(terminal.text(2, 4, 13), "LETTERHUTSELS");
  EXPECT_EQ(terminal.text(18, 61, 16), scoreLine(1, 0));
  EXPECT_EQ(terminal.text(19, 61, 16), scoreLine(2, 0));
  EXPECT_EQ(terminal.text(21, 19, 24), "Speler 2: [2] of [ENTER]");

  ASSERT_TRUE(buzz(terminal, "1")) << terminal.screen();
  EXPECT_EQ(terminal.text(19, 26, 8), "Speler 1");
  int stake = std::stoi(terminal.text(23, 68, 2));
  EXPECT_GE(stake, 29);  // buzzed within a step of the first arrangement
  int length = fieldWidth(terminal);
  ASSERT_GE(length, 9);
  ASSERT_LE(length, 12);

  terminal.send("qqq\r");  // no word holds a Q
  ASSERT_TRUE(terminal.waitForTextAt(21, 28, "QQQ" + std::string(length - 3, ' ')))
      << terminal.screen();
  ASSERT_TRUE(terminal.waitForTextAt(23, 26, "F O U T", verdictTimeout)) << terminal.screen();
  EXPECT_TRUE(revealed(terminal, length)) << terminal.screen();
  EXPECT_EQ(terminal.text(23, 68, 2), std::to_string(stake));
  EXPECT_EQ(terminal.cell(23, 26).foreground, ansi::brightWhite);

  // The totals change once the verdict has been shown.
  ASSERT_TRUE(terminal.waitForTextAt(19, 61, scoreLine(2, stake))) << terminal.screen();
  EXPECT_EQ(terminal.text(18, 61, 16), scoreLine(1, 0));

  ASSERT_TRUE(abandoned(terminal));
  terminal.send("9");
  EXPECT_EQ(terminal.waitForExit(), 0);
}

struct Lineup {
  int players;
  const char* buzzKey;
  int buzzer;
};

void PrintTo(const Lineup& lineup, std::ostream* out) {
  *out << lineup.players << " players, buzz " << lineup.buzzer;
}

class Players : public testing::TestWithParam<Lineup> {};

// The prompt offers only the keys of the players who take part, and the score box holds one
// line per player (a single player's on the middle row).
TEST_P(Players, SeeTheirLinesAndKeysAndBuzzWithTheOtherKey) {
  const Lineup& lineup = GetParam();
  PtyTerminal terminal;
  ASSERT_TRUE(startGame(terminal, lineup.players)) << terminal.screen();
  EXPECT_EQ(terminal.text(2, 35, 9), "Woord : 1");
  if (lineup.players == 1) {
    EXPECT_EQ(terminal.text(18, 61, 16), std::string(16, ' '));
    EXPECT_EQ(terminal.text(19, 61, 16), scoreLine(1, 0));
    EXPECT_EQ(terminal.text(20, 61, 16), std::string(16, ' '));
  } else {
    for (int player = 1; player <= lineup.players; ++player)
      EXPECT_EQ(terminal.text(17 + player, 61, 16), scoreLine(player, 0));
  }
  EXPECT_EQ(terminal.text(20, 19, 25), "Speler 1: [1] of [SPATIE]");
  EXPECT_EQ(terminal.text(21, 19, 24),
            lineup.players >= 2 ? "Speler 2: [2] of [ENTER]" : std::string(24, ' '));
  EXPECT_EQ(terminal.text(22, 19, 22),
            lineup.players == 3 ? "Speler 3: [3] of [TAB]" : std::string(22, ' '));

  ASSERT_TRUE(buzz(terminal, lineup.buzzKey)) << terminal.screen();
  EXPECT_EQ(terminal.text(19, 26, 8), "Speler " + std::to_string(lineup.buzzer));
  EXPECT_TRUE(abandoned(terminal));
}

INSTANTIATE_TEST_SUITE_P(Lineups, Players, testing::Values(Lineup{1, " ", 1}, Lineup{3, "\t", 3}),
                         [](const auto& info) {
                           return std::to_string(info.param.players) + "Players";
                         });

}  // namespace
