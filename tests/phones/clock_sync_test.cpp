// A phone's clock: the offset from the sample with the smallest round trip, and the bound on how
// long a press takes to arrive.
#include <gtest/gtest.h>

#include "phones/buzz_arbiter.h"
#include "phones/clock_sync.h"

namespace phones {
namespace {

using namespace std::chrono_literals;

double ms(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

TEST(ClockSync, TakesTheOffsetFromTheQuickestWayEachWayAndBoundsTheWayUp) {
  ClockSync sync;
  Clock::time_point now = Clock::time_point() + 1h;
  EXPECT_FALSE(sync.synced());
  EXPECT_EQ(sync.toHub(123, now), now);
  EXPECT_EQ(sync.oneWayBound(), 0ms);  // its presses count from their arrival
  const double offset = 777777.0;      // the phone's clock minus the hub's, in ms
  // Round trips of (to the phone, back), none of them even: halving any one of them errs by
  // 9 ms or more; the quickest way out and the quickest way back are both 2 ms.
  for (auto [out, back] : {std::pair{2ms, 20ms}, {20ms, 2ms}, {30ms, 25ms}}) {
    std::uint32_t id = sync.ping(now);
    now += out;
    double stamp = ms(now) + offset;
    now += back;
    sync.pong(id, stamp, now);
  }
  EXPECT_EQ(sync.roundTrip(), 22ms);
  Clock::time_point pressed = now - 50ms;
  EXPECT_LE(std::chrono::abs(sync.toHub(ms(pressed) + offset, now) - pressed), 100us);
  // The longest way back, and half the best round trip for the offset's error.
  EXPECT_EQ(sync.oneWayBound(), 36ms);
  // A pong for no ping, or one answered twice, changes nothing.
  sync.pong(999, 0, now);
  EXPECT_EQ(sync.roundTrip(), 22ms);
}

// A 3 +- 1 ms link each way; the page stamps one pong in four 250 ms early. Those pongs cannot
// have been stamped between their ping and their arrival as the others were: thrown out, they
// move neither the offset nor the bound.
TEST(ClockSync, ThrowsOutPongsThatContradictThePhonesRoundTrips) {
  ClockSync sync;
  Clock::time_point now = Clock::time_point() + 1h;
  const double offset = -4242.0;
  for (int i = 0; i < 32; ++i) {
    const auto out = std::chrono::microseconds(2000 + 250 * (i * 7 % 9));
    const auto back = std::chrono::microseconds(2000 + 250 * (i * 5 % 9));
    std::uint32_t id = sync.ping(now);
    now += out;
    double stamp = ms(now) + offset - (i % 4 == 1 ? 250 : 0);
    now += back;
    sync.pong(id, stamp, now);
    if (i < 2) continue;
    EXPECT_LE(sync.oneWayBound(), 7ms) << "after pong " << i;
    Clock::time_point pressed = now - 3ms;
    EXPECT_LE(std::chrono::abs(sync.toHub(ms(pressed) + offset, now) - pressed), 1ms);
  }
}

TEST(BuzzArbiter, WaitsOutTheSettleWindowOfTheEarliestPressThenDecidesOnce) {
  BuzzArbiter race;
  Clock::time_point t = Clock::time_point() + 1h;
  EXPECT_FALSE(race.deadline());
  EXPECT_TRUE(race.press(2, t + 10ms, t + 12ms, 20ms));
  EXPECT_EQ(race.deadline(), t + 30ms);
  EXPECT_TRUE(race.press(1, t + 4ms, t + 25ms, 3ms));  // earlier, slow to arrive
  EXPECT_EQ(race.deadline(), t + 12ms);                // due since the first arrival
  EXPECT_EQ(race.decide(t + 11ms), 0);
  EXPECT_EQ(race.decide(t + 25ms), 1);
  EXPECT_EQ(race.decide(t + 26ms), 0);  // once
  EXPECT_FALSE(race.press(3, t, t + 27ms, 0ms));
  EXPECT_EQ(race.winner(), 1);
  race.reset();
  EXPECT_FALSE(race.decided());
}

}  // namespace
}  // namespace phones
