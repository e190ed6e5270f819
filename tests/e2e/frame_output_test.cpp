// How a frame reaches the terminal: a step of the reveal in one write, so that no terminal shows
// half of it; wrapped in synchronized output where the terminal announces it, and nothing of the
// kind sent to a terminal that does not.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "game_places.h"
#include "pty_terminal.h"

namespace {

constexpr std::string_view syncStart = "\x1b[?2026h", syncEnd = "\x1b[?2026l";

std::size_t occurrences(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// xterm-256color that announces synchronized output, compiled into a terminfo folder of its own.
class SyncTerminfo {
 public:
  SyncTerminfo() {
    char folder[] = "/tmp/letterhutsels-terminfo-XXXXXX";
    folder_ = mkdtemp(folder);
    std::ofstream(folder_ + "/sync.src")
        << "xterm-sync|xterm-256color announcing synchronized output,\n"
           "\tSync=\\E[?2026%?%p1%{1}%-%tl%eh%;,\n"
           "\tuse=xterm-256color,\n";
    std::string tic = "tic -x -o " + folder_ + " " + folder_ + "/sync.src";
    compiled_ = std::system(tic.c_str()) == 0;
  }
  ~SyncTerminfo() { std::filesystem::remove_all(folder_); }
  bool compiled() const { return compiled_; }
  Launch launch() const { return {.environment = {"TERM=xterm-sync", "TERMINFO=" + folder_}}; }

 private:
  std::string folder_;
  bool compiled_ = false;
};

// What the program wrote for the step of the reveal that puts `points` at stake, and in how many
// write calls; a pause on either side lets the step before and this one go out whole.
struct StepOutput {
  std::string bytes;
  long writes = -1;
};

StepOutput nextStep(PtyTerminal& terminal, std::string_view points) {
  terminal.settle(300ms);
  std::size_t bytesBefore = terminal.output().size();
  long writesBefore = terminal.writeCalls();
  if (!terminal.waitForTextAt(23, 68, points)) return {};
  terminal.settle(300ms);
  return {terminal.output().substr(bytesBefore), terminal.writeCalls() - writesBefore};
}

TEST(FrameOutput, AStepOfTheRevealGoesOutInOneWriteAndNothingOfSynchronizedOutput) {
  PtyTerminal terminal;
  ASSERT_TRUE(startGame(terminal, 1));
  for (std::string_view points : {"29", "28"}) {
    StepOutput step = nextStep(terminal, points);
    ASSERT_FALSE(step.bytes.empty()) << "arrangement " << points << " did not come";
    EXPECT_EQ(step.writes, 1) << "arrangement " << points;
  }
  EXPECT_EQ(terminal.output().find("\x1b[?2026"), std::string::npos);
}

TEST(FrameOutput, WhereTheTerminalAnnouncesItEveryUpdateIsSynchronized) {
  SyncTerminfo terminfo;
  ASSERT_TRUE(terminfo.compiled()) << "tic could not compile the terminal description";
  PtyTerminal terminal(terminfo.launch());
  ASSERT_TRUE(startGame(terminal, 1));
  StepOutput step = nextStep(terminal, "29");
  ASSERT_FALSE(step.bytes.empty()) << "arrangement 29 did not come";
  EXPECT_TRUE(step.bytes.starts_with(syncStart)) << "the step starts unsynchronized";
  EXPECT_TRUE(step.bytes.ends_with(syncEnd)) << "the step ends unsynchronized";
  EXPECT_EQ(occurrences(step.bytes, syncStart), 1u);
  EXPECT_EQ(step.writes, 3) << "start mark, update, end mark";

  // From the title screen on, marks come in pairs and never nest.
  terminal.send("\x1b");
  ASSERT_TRUE(terminal.waitFor([&] { return dialogShown(terminal); }));
  terminal.send("J");
  ASSERT_TRUE(waitForMenu(terminal));
  terminal.send("9");
  ASSERT_EQ(terminal.waitForExit(), 0);
  std::string_view output = terminal.output();
  bool open = false;
  std::size_t pairs = 0;
  for (auto at = output.find("\x1b[?2026"); at != std::string_view::npos;
       at = output.find("\x1b[?2026", at + 1)) {
    bool starts = output.substr(at).starts_with(syncStart);
    ASSERT_NE(starts, open) << "a mark out of turn at byte " << at;
    open = starts;
    pairs += !starts;
  }
  EXPECT_FALSE(open) << "the last update was left unsynchronized";
  EXPECT_GE(pairs, 6u) << "the title, the menu, the round, two steps, the dialog";
}

}  // namespace
