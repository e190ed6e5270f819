// The phones' options: off without them; a port and an address of their own; values the hub
// could not use are usage errors before anything starts.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

CommandLine read(std::vector<std::string> args) {
  args.insert(args.begin(), "letterhutsels");
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  return readCommandLine(static_cast<int>(argv.size()), argv.data());
}

}  // namespace

TEST(PhonesCommandLine, PhonesAreOffUnlessAskedFor) {
  EXPECT_FALSE(read({}).phones);
  EXPECT_FALSE(read({"--window"}).phones);
}

// 8021 in use gives way to one of the next, since nobody asked for it; a port asked for does not.
TEST(PhonesCommandLine, ThePortAndTheAddressAreTakenAsGiven) {
  struct Case {
    std::vector<std::string> args;
    std::uint16_t port;
    int portsToTry;
    std::string bind;
    Platform platform;
  } cases[] = {
      {{"--phones"}, 8021, 10, "", Platform::terminal},
      {{"--phones=9000", "--window"}, 9000, 1, "", Platform::window},
      {{"--phones-bind=127.0.0.1"}, 8021, 10, "127.0.0.1", Platform::terminal},
      {{"--terminal", "--phones=65535", "--phones-bind=::1"}, 65535, 1, "::1", Platform::terminal},
      {{"--phones=1", "--phones"}, 1, 1, "", Platform::terminal},
      {{"--phones=8021"}, 8021, 1, "", Platform::terminal},
      {{"--phones=0"}, 0, 1, "", Platform::terminal},  // a free port: the program says which
  };
  for (const auto& [args, port, portsToTry, bind, platform] : cases) {
    CommandLine line = read(args);
    ASSERT_TRUE(line.phones) << args[0];
    EXPECT_EQ(line.status, -1);
    EXPECT_EQ(line.phones->port, port) << args[0];
    EXPECT_EQ(line.phones->portsToTry, portsToTry) << args[0];
    EXPECT_EQ(line.phones->bindAddress, bind);
    EXPECT_EQ(line.platform, platform);
  }
}

TEST(PhonesCommandLine, AValueTheHubCannotUseIsAUsageError) {
  for (std::string arg : {"--phones=", "--phones=65536", "--phones=80a", "--phones=-1",
                          "--phones= 80", "--phones-bind=", "--phones-bind"}) {
    testing::internal::CaptureStderr();
    CommandLine line = read({arg});
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(line.status, 2) << arg;
    EXPECT_EQ(said.rfind("letterhutsels: ", 0), 0u) << said;
    EXPECT_NE(said.find("'" + arg + "'"), std::string::npos) << said;
  }
}
