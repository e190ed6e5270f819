// The terminal given back when the process ends with the screen still up, on a pseudo-terminal.
#include "platform/terminal/terminal_rescue.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

namespace {

struct Ending {
  const char* name;
  bool armed;
  int signal;  // 0: the process calls exit(3)
};

void PrintTo(const Ending& ending, std::ostream* out) {
  *out << ending.name;
}

class Rescue : public testing::TestWithParam<Ending> {};

// A child arms the rescue, changes the modes as the screen does and ends; the terminal tells what
// came back.
TEST_P(Rescue, GivesTheModesAndTheScreenBackOnlyWhenArmed) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    armTerminalRescue(slave, before, "\x1b[?1049l\x1b[?25h");
    if (!GetParam().armed) disarmTerminalRescue();
    termios raw = before;
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    if (GetParam().signal) raise(GetParam().signal);
    std::exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (GetParam().signal) {
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), GetParam().signal);
  } else {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
  }
  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag == before.c_lflag, GetParam().armed);
  std::string written(64, '\0');
  pollfd in{master, POLLIN, 0};
  ssize_t n = poll(&in, 1, 0) == 1 ? read(master, written.data(), written.size()) : 0;
  written.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
  EXPECT_EQ(written.find("\x1b[?1049l\x1b[?25h") != std::string::npos, GetParam().armed)
      << testing::PrintToString(written);
  close(master);
  close(slave);
}

INSTANTIATE_TEST_SUITE_P(Endings, Rescue,
                         testing::Values(Ending{"Exit", true, 0}, Ending{"Abort", true, SIGABRT},
                                         Ending{"Segfault", true, SIGSEGV},
                                         Ending{"ExitDisarmed", false, 0},
                                         Ending{"AbortDisarmed", false, SIGABRT}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
