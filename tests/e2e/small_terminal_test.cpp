// A terminal smaller than 80 x 25, as most open at 80 x 24: one that takes the xterm window
// operations is asked to grow first; otherwise the notice says how much room is missing.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game_places.h"
#include "pty_terminal.h"

namespace {

constexpr std::string_view growRequest = "\x1b[8;";
constexpr std::string_view notice = "Maak het venster minstens 80 x 25 tekens groot";

TEST(SmallTerminal, OneThatCanGrowIsAskedToAndShowsTheGameAtOnce) {
  PtyTerminal terminal({.rows = 24, .columns = 70, .honoursResizeRequests = true});
  ASSERT_TRUE(waitForMenu(terminal)) << terminal.screen();
  EXPECT_EQ(terminal.rows(), 25);
  EXPECT_EQ(terminal.columns(), 80);
  EXPECT_EQ(terminal.output().find("Maak het venster"), std::string::npos) << "the notice showed";
}

struct Small {
  const char* name;
  Launch launch;
  bool asked;  // the terminal announces the window operations
  std::string missing;
};

void PrintTo(const Small& small, std::ostream* out) {
  *out << small.name;
}

class TooSmall : public testing::TestWithParam<Small> {};

TEST_P(TooSmall, ShowsTheNoticeWithWhatIsMissing) {
  PtyTerminal terminal(GetParam().launch);
  ASSERT_TRUE(terminal.waitForText(notice)) << terminal.screen();
  EXPECT_TRUE(terminal.waitForText(GetParam().missing)) << terminal.screen();
  EXPECT_EQ(terminal.output().find(growRequest) != std::string::npos, GetParam().asked);
  terminal.resize(25, 80);
  EXPECT_TRUE(waitForMenu(terminal)) << terminal.screen();
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TooSmall,
    testing::Values(
        Small{"XtermThatDoesNotGrow", {.rows = 24}, true, "Er ontbreekt nog 1 regel"},
        Small{"VteThatDoesNotGrow",
              {.rows = 20, .columns = 60, .term = "vt220", .environment = {"VTE_VERSION=7006"}},
              true,
              "Er ontbreken nog 5 regels en 20 kolommen"},
        Small{"ScreenNarrow", {.columns = 79, .term = "screen"}, false, "Er ontbreekt nog 1 kolom"},
        Small{"Vt220Small",
              {.rows = 23, .columns = 78, .term = "vt220"},
              false,
              "Er ontbreken nog 2 regels en 2 kolommen"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
