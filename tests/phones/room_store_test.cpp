// The room kept for a restart: where it lies, that it comes back whole, that it is the user's
// alone, and that an old, a damaged or a strange file gives nothing.
#include "phones/room_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace phones {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class RoomStore : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lh-room-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
  const std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
  KeptRoom room{
      RoomKey("ACDE", "0123456789ABCDEFGHJK"),
      SeatTokens{{std::string(32, 'a'), "", std::string(32, 'b')}, {std::string(32, 'c')}}, 8022};
};

TEST_F(RoomStore, LiesUnderXdgStateHomeOrElseUnderHome) {
  const char* home = std::getenv("HOME");
  const char* state = std::getenv("XDG_STATE_HOME");
  ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
  EXPECT_EQ(defaultRoomFile(8021), folder.string() + "/letterhutsels/room-8021");
  ::setenv("XDG_STATE_HOME", "relative/is/ignored", 1);
  ::setenv("HOME", "/home/gast", 1);
  EXPECT_EQ(defaultRoomFile(9000), "/home/gast/.local/state/letterhutsels/room-9000");
  if (home) ::setenv("HOME", home, 1);
  state ? ::setenv("XDG_STATE_HOME", state, 1) : ::unsetenv("XDG_STATE_HOME");
}

TEST_F(RoomStore, ComesBackWholeForHoursAndIsTheUsersAlone) {
  const std::string file = (folder / "state/letterhutsels/room-8021").string();
  ASSERT_TRUE(saveRoom(file, room, now));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((folder / "state").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(loadRoom(file, now + 1h), room);
  EXPECT_EQ(loadRoom(file, now + keptRoomLife + 1s), std::nullopt);
  EXPECT_EQ(loadRoom(file, now - 1h), std::nullopt);  // written in the future: a clock gone wrong
  EXPECT_FALSE(fs::exists(file + ".new"));

  room.key = RoomKey("PNRT", "ZYXWVUTSRQPNMKJHGFED");
  ASSERT_TRUE(saveRoom(file, room, now));  // over the old one
  EXPECT_EQ(loadRoom(file, now), room);
}

TEST_F(RoomStore, ADamagedOrStrangeFileGivesNothing) {
  const std::string file = (folder / "room").string();
  EXPECT_EQ(loadRoom(file, now), std::nullopt);  // none
  ASSERT_TRUE(saveRoom(file, room, now));
  std::string whole;
  {
    std::ifstream in(file);
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto damaged = [&](const std::string& from, const std::string& to) {
    std::string text = whole;
    text.replace(text.find(from), from.size(), to);
    std::ofstream(file) << text;
    return loadRoom(file, now);
  };
  EXPECT_EQ(damaged("code ACDE", "code ABCD"), std::nullopt);
  EXPECT_EQ(damaged("secret 0123456789ABCDEFGHJK", "secret short"), std::nullopt);
  EXPECT_EQ(damaged("seat -", "seat xyz"), std::nullopt);
  EXPECT_EQ(damaged("letterhutsels room 1", "something else"), std::nullopt);
  EXPECT_EQ(damaged("seat -\n", ""), std::nullopt);  // a seat missing
  EXPECT_EQ(damaged("code ACDE", "code ACDE extra"), std::nullopt);
}

}  // namespace
}  // namespace phones
