// The phones' keys in the console: after the keyboard's, in the same type-ahead buffer of 15;
// the hub hears the phase before every look, and keeps the keyboard's buzzes it races.
#include "party/phone_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/keys.h"
#include "virtual_console.h"

namespace {

using phones::Clock;
using namespace std::chrono_literals;

// Races a keyboard's "1" and "2" while `racing`; a race takes `judging` to decide, and its
// winner is the first press.
struct FakeHub {
  std::function<Clock::time_point()> clock;
  std::deque<std::string> fromPhones;
  std::vector<phones::Phase> published;
  std::vector<std::string> raced;  // keyboard keys the hub kept
  bool racing = false;
  Clock::duration judging = 5ms;
  std::optional<Clock::time_point> due;
  std::string winner;

  void publish(const phones::Phase& phase) { published.push_back(phase); }
  void takeKeys(std::vector<std::string>& keys) {
    for (; !fromPhones.empty(); fromPhones.pop_front()) keys.push_back(fromPhones.front());
  }
  bool keepKeyboardBuzz(const std::string& key, Clock::time_point at) {
    if (!racing || (key != "1" && key != "2")) return false;
    raced.push_back(key);
    press(key, at);
    return true;
  }
  void press(const std::string& digit, Clock::time_point at) {
    if (due) return;
    due = at + judging;
    winner = digit;
  }
  std::optional<Clock::time_point> buzzDeadline() {
    if (due && clock() >= *due) {
      fromPhones.push_front(winner);
      due.reset();
    }
    return due;
  }
};

class PhoneKeysTest : public VirtualConsoleTest {
 protected:
  void SetUp() override {
    VirtualConsoleTest::SetUp();
    hub.clock = [this] { return hubTime(); };
    keys = std::make_unique<PhoneKeys<FakeHub>>(
        *backend, hub, [](double) { return std::numeric_limits<double>::infinity(); },
        [this] { return hubTime(); });
    console.attach(*keys);
  }

  Clock::time_point hubTime() const {
    return Clock::time_point() + 1h +
           std::chrono::duration_cast<Clock::duration>(
               std::chrono::duration<double>(backend->tick() / ticksPerSecond));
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

// The winner's digit comes where the keyboard's buzz was typed, whoever won, and what was typed
// behind it follows in its order: "1" with Escape does not open the abort dialog over the field,
// "1abc" gives no error beeps before the field.
TEST_F(PhoneKeysTest, KeysBehindARacedKeyboardBuzzWaitBehindItInTheOrderTyped) {
  hub.racing = true;
  struct Case {
    std::vector<std::string> typed, polled;
  };
  for (const Case& c : std::vector<Case>{
           {{"1", "\x1b"}, {"1", "\x1b", ""}},
           {{"1", "a", "b", "c"}, {"1", "a", "b", "c", ""}},
           {{"x", "2", "1", "y"}, {"x", "2", "1", "y", ""}},
       }) {
    for (const std::string& key : c.typed) backend->keyAt(backend->tick(), key);
    EXPECT_EQ(polled(static_cast<int>(c.polled.size())), c.polled) << c.typed.front();
  }
}

// The look waits for the verdict with the game's clock standing: the digit is the key of the
// very poll at which the buzz was typed, at the same moment of the game.
TEST_F(PhoneKeysTest, TheGamesClockStandsWhileABuzzIsJudged) {
  hub.racing = true;
  backend->keyAt(0, "2");
  const double before = keys->now();
  EXPECT_EQ(console.pollKey(), "2");
  EXPECT_NEAR(keys->now(), before, 1e-5);
  EXPECT_GE(backend->tick() / ticksPerSecond, 0.005);
  // A key typed while a phone's press is judged comes behind its digit, as long after it as it
  // was typed after the press.
  hub.press("1", hubTime());
  const double pressed = keys->now();
  backend->keyAt(backend->tick() + 0.02, "a");
  EXPECT_EQ(polled(3), (std::vector<std::string>{"1", "", "a"}));
  EXPECT_NEAR(keys->now() - pressed, 0.02 / ticksPerSecond, 1e-5);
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
