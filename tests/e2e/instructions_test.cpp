// The instructions as a player browses them on a real terminal: from the menu, page by page with
// PgDn and PgUp, and back to the title screen with Escape.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pty_terminal.h"

namespace {

constexpr std::string_view prompt = "Kies een mogelijkheid";
constexpr std::string_view header = " INSTRUKTIES LETTERHUTSELS";
constexpr std::string_view footer =
    " [Esc] Hoofdmenu     [PgUp] Vorige pagina     [PgDn] Volgende pagina   ";

// The first and the last line of each page. The last one stands only once the page is whole.
struct PageLine {
  int row, column;
  std::string_view text;
};
constexpr PageLine firstLines[] = {
    {},
    {6, 6, "ALGEMEEN   : Dit spel kan gespeeld worden met 1, 2 of 3 spelers."},
    {6, 19, "Hoe sneller de speler het woord raadt, des te meer"},
    {6, 6, "BEDIENING COMPUTER:"},
};
constexpr PageLine lastLines[] = {
    {},
    {19, 19, "De spelers moeten het woord zo snel mogelijk raden."},
    {18, 19, "winnaar van het spel."},
    {19, 19, "Wij wensen U veel plezier met LETTERHUTSELS."},
};

testing::AssertionResult coloured(const PtyTerminal& terminal, int row, int left, int right,
                                  int foreground, int background) {
  for (int column = left; column <= right; ++column) {
    Cell cell = terminal.cell(row, column);
    if (cell.foreground != foreground || cell.background != background)
      return testing::AssertionFailure() << "cell " << row << "," << column << " is "
                                         << cell.foreground << " on " << cell.background;
  }
  return testing::AssertionSuccess();
}

bool waitForPage(PtyTerminal& terminal, int page) {
  const PageLine& first = firstLines[page];
  const PageLine& last = lastLines[page];
  return terminal.waitForTextAt(last.row, last.column, last.text) &&
         terminal.waitForTextAt(first.row, first.column, first.text);
}

// The menu over the title screen, whole: row 22 is the last row that changes when it comes back
// from the pager.
bool waitForMenu(PtyTerminal& terminal) {
  return terminal.waitForTextAt(22, 1, "░░░║" + std::string(71, ' ') + "║░░░") &&
         terminal.waitForTextAt(20, 30, prompt);
}

bool openInstructions(PtyTerminal& terminal) {
  if (!waitForMenu(terminal)) return false;
  terminal.send("2");
  return terminal.waitForTextAt(22, 5, footer) && waitForPage(terminal, 1);
}

}  // namespace

TEST(Instructions, BrowsedWithPageKeysAndLeftWithEscape) {
  PtyTerminal terminal;
  ASSERT_TRUE(openInstructions(terminal)) << terminal.screen();
  EXPECT_EQ(terminal.text(3, 5, 71), std::string(header) + std::string(45, ' '));
  EXPECT_TRUE(coloured(terminal, 3, 5, 75, ansi::brightWhite, ansi::green));
  EXPECT_TRUE(coloured(terminal, 22, 5, 75, ansi::brightWhite, ansi::green));
  EXPECT_TRUE(coloured(terminal, 12, 5, 75, ansi::brightWhite, ansi::blue));
  EXPECT_EQ(terminal.text(3, 1, 4), "░░░║");
  EXPECT_EQ(terminal.text(20, 30, prompt.size()), std::string(prompt.size(), ' '));

  terminal.press(VTERM_KEY_PAGEDOWN);
  ASSERT_TRUE(waitForPage(terminal, 2)) << terminal.screen();
  EXPECT_EQ(terminal.text(8, 19, 54), std::string(54, ' '));  // page 1's line is gone
  terminal.press(VTERM_KEY_PAGEDOWN);
  ASSERT_TRUE(waitForPage(terminal, 3)) << terminal.screen();
  EXPECT_EQ(terminal.text(16, 19, 56), "Het spel kan afgebroken worden door op de [Escape]-toets");
  terminal.press(VTERM_KEY_PAGEDOWN);  // the last page: a beep, nothing else
  terminal.press(VTERM_KEY_PAGEUP);
  ASSERT_TRUE(waitForPage(terminal, 2)) << terminal.screen();
  EXPECT_EQ(terminal.text(16, 19, 56), "Er worden 10 ronden gespeeld." + std::string(56 - 29, ' '));
  EXPECT_EQ(terminal.text(22, 5, 71), footer);

  terminal.send("\x1b");
  ASSERT_TRUE(waitForMenu(terminal)) << terminal.screen();
  EXPECT_EQ(terminal.text(15, 31, 23), "1. Letterhutsels spelen");
  EXPECT_EQ(terminal.text(3, 5, 71), std::string(71, ' '));
  EXPECT_TRUE(coloured(terminal, 3, 5, 75, ansi::brightWhite, ansi::blue));
  EXPECT_EQ(terminal.screen().find(footer), std::string::npos);

  // Opened again, the pager starts at its first page.
  ASSERT_TRUE(openInstructions(terminal)) << terminal.screen();
  terminal.send("\x1b");
  ASSERT_TRUE(waitForMenu(terminal)) << terminal.screen();
  terminal.send("9");
  EXPECT_EQ(terminal.waitForExit(), 0);
}

TEST(Instructions, OnAMonochromeTerminalTheBarsAreReversed) {
  PtyTerminal terminal({.term = "xterm-mono"});
  ASSERT_TRUE(openInstructions(terminal)) << terminal.screen();
  for (int column : {5, 40, 75}) {
    EXPECT_TRUE(terminal.cell(3, column).reverse) << column;
    EXPECT_TRUE(terminal.cell(22, column).reverse) << column;
  }
  Cell text = terminal.cell(6, 6);
  EXPECT_TRUE(text.bold);
  EXPECT_FALSE(text.reverse);
}
