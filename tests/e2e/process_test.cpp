// The program's process in a hostile world: standard descriptors closed, too few descriptors, a
// crash.
#include <dirent.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <ostream>
#include <string>

#include "game_places.h"
#include "pty_terminal.h"

namespace {

// The CPU seconds all threads of the process have used, from the scheduler's nanoseconds.
double cpuSeconds(pid_t pid) {
  std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  double seconds = 0;
  if (DIR* dir = opendir(tasks.c_str())) {
    while (dirent* entry = readdir(dir)) {
      long long nanoseconds = 0;
      if (entry->d_name[0] != '.' &&
          std::ifstream(tasks + "/" + entry->d_name + "/schedstat") >> nanoseconds)
        seconds += static_cast<double>(nanoseconds) * 1e-9;
    }
    closedir(dir);
  }
  return seconds;
}

// Share of one core the process uses over `duration` of taking in what it draws.
double cpuShare(PtyTerminal& terminal, std::chrono::milliseconds duration) {
  double before = cpuSeconds(terminal.pid());
  terminal.settle(duration);
  return (cpuSeconds(terminal.pid()) - before) / std::chrono::duration<double>(duration).count();
}

TEST(ClosedStandardError, TheMenuWaitsWithoutBurningACore) {
  PtyTerminal terminal({.closedDescriptors = {STDERR_FILENO}});
  ASSERT_TRUE(waitForMenu(terminal)) << terminal.screen();
  EXPECT_LT(cpuShare(terminal, 2s), 0.2);
  terminal.send("9");
  EXPECT_EQ(terminal.waitForExit(), 0);
  EXPECT_TRUE(restored(terminal));
}

// However few descriptors there are, nothing a library says lands on the screen: the program
// either refuses with one line, having drawn nothing, or plays on an untouched screen. ALSA,
// without a sound card or its configuration, has much to say.
TEST(DescriptorLimit, NeverLetsALibraryWriteOnTheScreen) {
#if defined(__SANITIZE_ADDRESS__)
  // Their runtime needs descriptors of its own (a pipe to probe memory before a check reports),
  // and under these limits it reports its own failure.
  GTEST_SKIP() << "not under the sanitizers";
#endif
  for (rlim_t limit : {4, 5, 6, 7, 8, 10}) {
    SCOPED_TRACE(testing::Message() << "ulimit -n " << limit);
    PtyTerminal terminal(
        {.limits = {{RLIMIT_NOFILE, limit}}, .environment = {"SDL_AUDIODRIVER=alsa"}});
    if (auto status = terminal.waitForExit(500ms)) {
      EXPECT_EQ(*status, 1);
      EXPECT_TRUE(terminal.errors().starts_with("letterhutsels: ")) << terminal.errors();
      EXPECT_EQ(terminal.output(), "");
      continue;
    }
    ASSERT_TRUE(waitForMenu(terminal)) << terminal.screen();
    terminal.settle(500ms);  // the sound device opens meanwhile
    EXPECT_EQ(terminal.text(2, 4, 1), "╔") << terminal.screen();
    EXPECT_EQ(terminal.text(23, 4, 1), "╚") << terminal.screen();
    EXPECT_EQ(terminal.row(25), std::string(80, ' ')) << terminal.screen();
    EXPECT_EQ(terminal.errors(), "");
    terminal.send("9");
    EXPECT_EQ(terminal.waitForExit(), 0);
    EXPECT_TRUE(restored(terminal));
  }
}

struct Fatal {
  const char* name;
  int signal;
};

void PrintTo(const Fatal& fatal, std::ostream* out) {
  *out << fatal.name;
}

class Crashed : public testing::TestWithParam<Fatal> {};

// An abort or a crash, here sent from outside, still gives the terminal back and then ends the
// process as the signal does.
TEST_P(Crashed, GivesTheTerminalBackAndDiesOfTheSignal) {
  PtyTerminal terminal;
  ASSERT_TRUE(openField(terminal)) << terminal.screen();
  terminal.signal(GetParam().signal);
  EXPECT_EQ(terminal.waitForExit(), 128 + GetParam().signal);
  EXPECT_TRUE(restored(terminal));
}

INSTANTIATE_TEST_SUITE_P(Signals, Crashed,
                         testing::Values(Fatal{"Abort", SIGABRT}, Fatal{"Segfault", SIGSEGV},
                                         Fatal{"BusError", SIGBUS},
                                         Fatal{"ArithmeticError", SIGFPE}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
