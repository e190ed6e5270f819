// The command line: empty for the game; --help and --version answer, the first of them that comes
// first; an argument the program does not know before them is refused; an answer that cannot be
// written is a failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

namespace {

struct Outcome {
  int status;
  std::string out, err;
};

std::string readAll(int fd) {
  std::string text;
  std::array<char, 4096> buffer;
  for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;)
    text.append(buffer.data(), static_cast<std::size_t>(n));
  close(fd);
  return text;
}

enum class Stdout { pipe, full, closed };

// Runs the program with `args`, stdin from /dev/null, and collects what it prints.
Outcome runWith(const std::vector<std::string>& args, Stdout target = Stdout::pipe) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {-1, "", "pipe failed"};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    if (target == Stdout::full) dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO);
    if (target == Stdout::closed) close(STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]), close(err[0]), close(out[1]), close(err[1]);
    std::vector<char*> argv{const_cast<char*>(LH_BINARY)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(LH_BINARY, argv.data());
    _exit(127);
  }
  close(out[1]), close(err[1]);
  Outcome run{-1, readAll(out[0]), readAll(err[0])};
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

constexpr const char* usage =
    "Gebruik: letterhutsels [--window | --terminal] [--phones[=POORT]] [--phones-bind=ADRES]\n"
    "         letterhutsels [--help | --version]";

}  // namespace

TEST(CommandLine, HelpAndVersionAnswerAndEndWithZero) {
  Outcome help = runWith({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Gebruik: letterhutsels"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos);
  EXPECT_EQ(help.err, "");

  Outcome version = runWith({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("letterhutsels ", 0), 0u) << version.out;
  EXPECT_EQ(version.out.back(), '\n');
}

TEST(CommandLine, TheFirstOfHelpAndVersionAnswersWhateverFollows) {
  struct Case {
    std::vector<std::string> args;
    std::string firstLine;
  } cases[] = {
      {{"--help", "--version"}, usage},
      {{"--version", "--help"}, "letterhutsels 1"},
      {{"--help", "extra"}, usage},
  };
  for (const auto& [args, firstLine] : cases) {
    Outcome run = runWith(args);
    EXPECT_EQ(run.status, 0) << args[0];
    EXPECT_EQ(run.out.substr(0, firstLine.size()), firstLine) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST(CommandLine, AnUnknownArgumentIsAUsageErrorNamingItAndTheOptions) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-h"}, {"spelen"}, {"extra", "--help"}, {""}, {"--versio"}}) {
    Outcome run = runWith(args);
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "letterhutsels: onbekend argument '" + args[0] + "'\n" + usage + "\n");
  }
}

// As coreutils do: an answer nobody can read is no success.
TEST(CommandLine, HelpOrVersionIntoAFullOrClosedStdoutFailsWithAMessage) {
  for (Stdout target : {Stdout::full, Stdout::closed})
    for (std::string option : {"--help", "--version"}) {
      Outcome run = runWith({option}, target);
      EXPECT_EQ(run.status, 1) << option;
      EXPECT_EQ(run.err.rfind("letterhutsels: schrijffout: ", 0), 0u) << run.err;
    }
}
