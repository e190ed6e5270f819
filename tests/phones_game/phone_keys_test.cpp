// The phones' keys in the console: after the keyboard's, in the same type-ahead buffer of 15;
// the hub hears the phase before every look, and keeps the keyboard's buzzes it races.
#include "party/phone_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "console/keys.h"
#include "virtual_console.h"

namespace {

struct FakeHub {
  std::deque<std::string> fromPhones;
  std::vector<phones::Phase> published;
  std::vector<std::string> raced;  // keyboard keys the hub kept
  bool racing = false;

  void publish(const phones::Phase& phase) { published.push_back(phase); }
  void takeKeys(std::vector<std::string>& keys) {
    for (; !fromPhones.empty(); fromPhones.pop_front()) keys.push_back(fromPhones.front());
  }
  bool keepKeyboardBuzz(const std::string& key, phones::Clock::time_point) {
    if (!racing || (key != "1" && key != "2")) return false;
    raced.push_back(key);
    return true;
  }
};

class PhoneKeysTest : public VirtualConsoleTest {
 protected:
  void SetUp() override {
    VirtualConsoleTest::SetUp();
    keys = std::make_unique<PhoneKeys<FakeHub>>(*backend, hub);
    console.attach(*keys);
  }

  std::vector<std::string> polled(int count) {
    std::vector<std::string> got;
    for (int i = 0; i < count; ++i) got.push_back(console.pollKey());
    return got;
  }

  FakeHub hub;
  std::unique_ptr<PhoneKeys<FakeHub>> keys;
};

}  // namespace

TEST_F(PhoneKeysTest, ThePhonesKeysFollowTheKeyboardsInTheSameBuffer) {
  backend->keyAt(0, "a");
  backend->keyAt(0, "b");
  hub.fromPhones = {"X", "Y"};
  EXPECT_EQ(polled(5), (std::vector<std::string>{"a", "b", "X", "Y", ""}));
  EXPECT_FALSE(hub.published.empty());
}

TEST_F(PhoneKeysTest, TheBufferHoldsFifteenKeysWhoeverTypedThem) {
  for (int i = 0; i < 10; ++i) backend->keyAt(0, "k");
  for (int i = 0; i < 10; ++i) hub.fromPhones.push_back("P");
  std::vector<std::string> got = polled(16);
  EXPECT_EQ(std::count(got.begin(), got.end(), "k"), 10);
  EXPECT_EQ(std::count(got.begin(), got.end(), "P"), 5);
  EXPECT_EQ(got.back(), "");
}

TEST_F(PhoneKeysTest, TheHubHearsThePhaseBeforeItsKeysAreTaken) {
  game.playerCount = 3;
  roundAward.assign(4, 0);  // a game runs
  game.roundNumber = 4;
  game.roundsPerGame = 10;
  game.answeringPlayer = 2;
  game.roundPoints = 12;
  console.pollKey();
  ASSERT_FALSE(hub.published.empty());
  const phones::Phase& phase = hub.published.back();
  EXPECT_EQ(phase.players, 3);
  EXPECT_EQ(phase.round, 4);
  EXPECT_EQ(phase.points, 12);
  EXPECT_EQ(phase.screen, phones::Phase::Screen::round);  // no verdict stands on the screen
}

TEST_F(PhoneKeysTest, KeyboardBuzzesTheHubRacesAreKeptFromTheGame) {
  hub.racing = true;
  backend->keyAt(0, "1");
  backend->keyAt(0, "x");
  backend->keyAt(0, "2");
  EXPECT_EQ(polled(2), (std::vector<std::string>{"x", ""}));
  EXPECT_EQ(hub.raced, (std::vector<std::string>{"1", "2"}));
}

// While the screen's clock stands the game looks for no keys: the phones hear it at once.
TEST_F(PhoneKeysTest, TheHubHearsAtOnceThatTheClockStandsStill) {
  keys->setStandingStill(true);
  ASSERT_EQ(hub.published.size(), 1u);
  EXPECT_TRUE(hub.published.back().standingStill);
  console.pollKey();
  EXPECT_TRUE(hub.published.back().standingStill) << "every look tells it while it stands";
  keys->setStandingStill(false);
  EXPECT_FALSE(hub.published.back().standingStill);
}
