// The program on a real terminal: the title screen and menu as a player sees them, in every size
// of window, and every way the program ends or refuses to start.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include "pty_terminal.h"

namespace {

constexpr std::string_view prompt = "Kies een mogelijkheid";
constexpr std::string_view notice = "Maak het venster minstens 80 x 25 tekens groot";

std::string repeated(std::string_view glyph, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += glyph;
  return s;
}

// Every cell of the rectangle (rows top..bottom, columns left..right) in these colours.
testing::AssertionResult coloured(const PtyTerminal& terminal, int top, int left, int bottom,
                                  int right, int foreground, int background) {
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) {
      Cell cell = terminal.cell(row, column);
      if (cell.foreground != foreground || cell.background != background)
        return testing::AssertionFailure()
               << "cell " << row << "," << column << " \"" << cell.text << "\" is "
               << cell.foreground << " on " << cell.background;
    }
  return testing::AssertionSuccess();
}

// Waits for the menu screen with its top left corner at top, left to be drawn to its end: the
// frame's bottom row is the last one that changes.
bool waitForMenu(PtyTerminal& terminal, int top = 1, int left = 1) {
  return terminal.waitForTextAt(top + 19, left + 29, prompt) &&
         terminal.waitForTextAt(top + 23, left + 52, repeated("░", 27));
}

// The 25 rows of the title screen with the menu, as an 80x25 terminal shows them.
std::vector<std::string> menuScreen() {
  PtyTerminal terminal;
  EXPECT_TRUE(waitForMenu(terminal));
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(terminal.row(row));
  return rows;
}

testing::AssertionResult menuScreenStandsAt(const PtyTerminal& terminal, int top, int left) {
  static const std::vector<std::string> expected = menuScreen();
  for (int row = 1; row <= 25; ++row) {
    std::string shown = terminal.text(top + row - 1, left, 80);
    if (shown != expected[static_cast<std::size_t>(row - 1)])
      return testing::AssertionFailure() << "row " << row << " reads \"" << shown << "\"";
  }
  return testing::AssertionSuccess();
}

// Waits until the whole menu screen stands with its top left corner at top, left; says what
// differs if it does not come.
testing::AssertionResult showsMenuScreenAt(PtyTerminal& terminal, int top, int left) {
  terminal.waitFor([&] { return static_cast<bool>(menuScreenStandsAt(terminal, top, left)); });
  return menuScreenStandsAt(terminal, top, left);
}

testing::AssertionResult restored(const PtyTerminal& terminal) {
  if (!terminal.modesRestored()) return testing::AssertionFailure() << "terminal modes changed";
  if (!terminal.cursorVisible()) return testing::AssertionFailure() << "cursor left hidden";
  if (terminal.alternateScreen()) return testing::AssertionFailure() << "alternate screen left on";
  return testing::AssertionSuccess();
}

TEST(TitleScreenAndMenu, ShowTheirTextsFrameAndColours) {
  PtyTerminal terminal;
  ASSERT_TRUE(waitForMenu(terminal)) << terminal.screen();

  EXPECT_EQ(terminal.text(1, 1, 79), repeated("░", 79));
  EXPECT_EQ(terminal.text(2, 1, 79), "░░░╔" + repeated("═", 71) + "╗░░░");
  for (int row = 3; row <= 22; ++row) {
    EXPECT_EQ(terminal.text(row, 1, 4), "░░░║") << "row " << row;
    EXPECT_EQ(terminal.text(row, 76, 4), "║░░░") << "row " << row;
  }
  EXPECT_EQ(terminal.text(23, 1, 79), "░░░╚" + repeated("═", 71) + "╝░░░");
  EXPECT_EQ(terminal.text(15, 31, 23), "1. Letterhutsels spelen");
  EXPECT_EQ(terminal.text(16, 31, 14), "2. Instrukties");
  EXPECT_EQ(terminal.text(17, 31, 18), "9. Einde programma");
  EXPECT_EQ(terminal.text(14, 5, 71), std::string(71, ' '));
  for (int row = 5; row <= 9; ++row) {
    std::string banner = terminal.text(row, 8, 64);
    EXPECT_NE(banner.find("█"), std::string::npos) << "banner row " << row << ": " << banner;
  }

  EXPECT_TRUE(coloured(terminal, 1, 1, 1, 79, ansi::brightWhite, ansi::red));
  EXPECT_TRUE(coloured(terminal, 2, 1, 23, 4, ansi::brightWhite, ansi::red));
  EXPECT_TRUE(coloured(terminal, 2, 76, 23, 79, ansi::brightWhite, ansi::red));
  EXPECT_TRUE(coloured(terminal, 3, 5, 22, 75, ansi::brightWhite, ansi::blue));
  EXPECT_TRUE(coloured(terminal, 24, 1, 24, 26, ansi::brightWhite, ansi::red));
  EXPECT_TRUE(coloured(terminal, 24, 27, 24, 52, ansi::brightWhite, ansi::black));
  EXPECT_NE(terminal.text(24, 27, 26), std::string(26, ' '));
  EXPECT_TRUE(coloured(terminal, 24, 53, 24, 79, ansi::brightWhite, ansi::red));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(terminal.cell(row, 80).background, ansi::black);
  EXPECT_EQ(terminal.text(25, 1, 80), std::string(80, ' '));
  for (int column = 1; column <= 80; ++column)
    EXPECT_EQ(terminal.cell(25, column).background, ansi::black);

  EXPECT_FALSE(terminal.cursorVisible());
  EXPECT_TRUE(terminal.alternateScreen());
}

TEST(TitleScreenAndMenu, StandCentredInALargerTerminal) {
  PtyTerminal terminal({.rows = 30, .columns = 100});
  ASSERT_TRUE(showsMenuScreenAt(terminal, 3, 11)) << terminal.screen();
  EXPECT_TRUE(coloured(terminal, 3, 11, 3, 89, ansi::brightWhite, ansi::red));
  EXPECT_TRUE(coloured(terminal, 12, 15, 24, 85, ansi::brightWhite, ansi::blue));
  EXPECT_EQ(terminal.row(1), std::string(100, ' '));
  EXPECT_EQ(terminal.text(10, 1, 10), std::string(10, ' '));
}

TEST(TitleScreenAndMenu, GiveWayToANoticeInASmallTerminalAndComeBackWhole) {
  PtyTerminal terminal({.rows = 20, .columns = 60});
  ASSERT_TRUE(terminal.waitForText(notice)) << terminal.screen();
  EXPECT_EQ(terminal.screen().find("░"), std::string::npos);

  terminal.resize(25, 80);
  EXPECT_TRUE(showsMenuScreenAt(terminal, 1, 1)) << terminal.screen();
  EXPECT_TRUE(coloured(terminal, 1, 1, 1, 79, ansi::brightWhite, ansi::red));

  terminal.resize(24, 80);
  ASSERT_TRUE(terminal.waitForText(notice)) << terminal.screen();
  terminal.resize(30, 100);
  EXPECT_TRUE(showsMenuScreenAt(terminal, 3, 11)) << terminal.screen();
  EXPECT_EQ(terminal.screen().find(notice), std::string::npos);
}

// A terminal without colours, or a user who asked for none (NO_COLOR), gets the monochrome display.
TEST(TitleScreenAndMenu, OnAMonochromeTerminalUseAttributesInsteadOfColours) {
  for (const Launch& launch :
       {Launch{.term = "xterm-mono"}, Launch{.environment = {"NO_COLOR=1"}}}) {
    PtyTerminal terminal(launch);
    ASSERT_TRUE(waitForMenu(terminal)) << terminal.screen();
    EXPECT_EQ(terminal.text(1, 1, 79), repeated("░", 79));
    EXPECT_TRUE(coloured(terminal, 1, 1, 25, 80, ansi::defaultColor, ansi::defaultColor));
    for (auto [row, column] : {std::pair{1, 1}, {15, 31}, {24, 30}}) {
      Cell cell = terminal.cell(row, column);
      EXPECT_TRUE(cell.bold) << row << "," << column;  // white 15 is the bright one
      EXPECT_FALSE(cell.reverse || cell.underline) << row << "," << column;
    }
  }
}

TEST(TitleScreenAndMenu, WithoutUtf8UseLineDrawingCharactersAndNoRawBytes) {
  PtyTerminal terminal({.locale = "C"});
  ASSERT_TRUE(terminal.waitForTextAt(23, 76, "┘▒▒▒")) << terminal.screen();
  EXPECT_EQ(terminal.text(2, 4, 3), "┌──");
  EXPECT_EQ(terminal.text(3, 4, 1), "│");
  EXPECT_EQ(terminal.text(1, 1, 3), "▒▒▒");
  EXPECT_TRUE(std::none_of(terminal.output().begin(), terminal.output().end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

TEST(ProgramEnd, NineEndsWithStatusZeroAndTheTerminalAsItWas) {
  PtyTerminal terminal;
  ASSERT_TRUE(terminal.waitForTextAt(20, 30, prompt));
  terminal.send("9");
  EXPECT_EQ(terminal.waitForExit(), 0);
  EXPECT_TRUE(restored(terminal));
  EXPECT_EQ(terminal.screen().find_first_not_of(" \n"), std::string::npos)
      << "left on the terminal:\n"
      << terminal.screen();
}

struct Ending {
  const char* name;
  int signal;  // 0: Ctrl-C typed on the terminal
  int status;
};

void PrintTo(const Ending& ending, std::ostream* out) {
  *out << ending.name;
}

class EndedFromOutside : public testing::TestWithParam<Ending> {};

TEST_P(EndedFromOutside, EndsWithItsStatusAndTheTerminalAsItWas) {
  PtyTerminal terminal;
  ASSERT_TRUE(terminal.waitForTextAt(20, 30, prompt));
  if (GetParam().signal == 0)
    terminal.send("\x03");
  else
    terminal.signal(GetParam().signal);
  EXPECT_EQ(terminal.waitForExit(), GetParam().status);
  EXPECT_TRUE(restored(terminal));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedFromOutside,
                         testing::Values(Ending{"CtrlC", 0, 130}, Ending{"Term", SIGTERM, 143},
                                         Ending{"Hangup", SIGHUP, 129},
                                         Ending{"Quit", SIGQUIT, 131}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramEnd, ALostTerminalEndsItEvenWithHangupIgnored) {
  PtyTerminal terminal({.ignoredSignals = {SIGHUP}});
  ASSERT_TRUE(terminal.waitForTextAt(20, 30, prompt));
  terminal.hangUp();
  EXPECT_EQ(terminal.waitForExit(), 129);
}

struct Refusal {
  const char* name;
  Launch launch;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.name;
}

class Refused : public testing::TestWithParam<Refusal> {};

TEST_P(Refused, SaysWhyOnStderrDrawsNothingAndEndsWithStatusOne) {
  PtyTerminal terminal(GetParam().launch);
  EXPECT_EQ(terminal.waitForExit(), 1);
  const std::string& errors = terminal.errors();
  EXPECT_TRUE(errors.starts_with("letterhutsels: ")) << errors;
  EXPECT_GT(errors.size(), std::string("letterhutsels: ").size() + 10) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_TRUE(errors.ends_with("\n")) << errors;
  EXPECT_EQ(terminal.output(), "");
}

INSTANTIATE_TEST_SUITE_P(Terminals, Refused,
                         testing::Values(Refusal{"StdinNotATerminal", {.stdinIsTerminal = false}},
                                         Refusal{"StdoutNotATerminal", {.stdoutIsTerminal = false}},
                                         Refusal{"StdinClosed", {.closedDescriptors = {0}}},
                                         Refusal{"StdoutClosed", {.closedDescriptors = {1}}},
                                         Refusal{"TermUnset", {.term = std::nullopt}},
                                         Refusal{"TermEmpty", {.term = ""}},
                                         Refusal{"TermUnknown", {.term = "no-such-terminal"}},
                                         Refusal{"TermDumb", {.term = "dumb"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
