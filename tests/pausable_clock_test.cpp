// The terminal's clock without the time the game stood still.
#include "platform/pausable_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(PausableClock, StandsStillAndGoesOnFromWhereItStopped) {
  PausableClock clock;
  std::this_thread::sleep_for(20ms);
  clock.stop();
  double stoppedAt = clock.now();
  EXPECT_TRUE(clock.standing());
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(clock.now(), stoppedAt);
  auto stood = clock.run();
  EXPECT_FALSE(clock.standing());
  EXPECT_GE(stood, 200ms);
  double after = clock.now();
  EXPECT_GE(after, stoppedAt);
  EXPECT_LT(after - stoppedAt, std::chrono::duration<double>(stood).count());
  EXPECT_EQ(clock.run(), PausableClock::Clock::duration{}) << "running: nothing stood";
}

// A stop seen only afterwards counts from the last moment the clock told, never earlier.
TEST(PausableClock, AStopSeenLateCountsFromTheLastLook) {
  PausableClock clock;
  double lastLook = clock.now();
  std::this_thread::sleep_for(50ms);
  clock.stopAtLastLook();
  EXPECT_EQ(clock.now(), lastLook);
  clock.stop();  // already standing: no effect
  EXPECT_EQ(clock.now(), lastLook);
  EXPECT_GE(clock.run(), 50ms);
  // Straight after a run, a stop seen late stands from the run: nothing is counted twice.
  clock.stopAtLastLook();
  EXPECT_LT(clock.run(), 50ms);
  EXPECT_GE(clock.now(), lastLook);
}

// Tones are placed on the monotonic clock: a moment of now() falls where it is now, however long
// the clock stood before.
TEST(PausableClock, TimePointsFollowTheTimeStood) {
  PausableClock clock;
  clock.stop();
  std::this_thread::sleep_for(50ms);
  clock.run();
  auto before = PausableClock::Clock::now();
  auto at = clock.timePoint(clock.now());
  auto after = PausableClock::Clock::now();
  EXPECT_GE(at, before - 1us);  // the conversion to seconds and back may round
  EXPECT_LE(at, after + 1us);
}

// Whoever must know (the phones) hears each change once, however often it is asked for.
TEST(PausableClock, TellsEachStandAndRunOnce) {
  PausableClock clock;
  std::vector<bool> told;
  clock.onStanding([&told](bool standing) { told.push_back(standing); });
  clock.stop();
  clock.stopAtLastLook();
  clock.run();
  clock.run();
  clock.stopAtLastLook();
  clock.stop();
  EXPECT_EQ(told, (std::vector<bool>{true, false, true}));
}

}  // namespace
