// Who may come in: the ration of typed codes against many guessing addresses, and the door's
// places for connections that have not joined.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phones/code_guard.h"
#include "phones/door.h"
#include "phones/room_code.h"

namespace phones {
namespace {

using namespace std::chrono_literals;

// 254 addresses of one network guess as fast as the guard lets each, for a simulated day. The
// expected time to find the code is half the codes over the rate of guesses that were looked at.
TEST(CodeGuard, TwoHundredFiftyFourAddressesNeedLongerThanAPartyToGuessTheCode) {
  CodeGuard guard;
  const Clock::time_point start = Clock::time_point() + 1h;
  const Clock::duration day = 24h;
  std::vector<std::string> addresses;
  for (int a = 1; a <= 254; ++a) addresses.push_back("192.168.1." + std::to_string(a));
  long looked = 0;
  for (Clock::time_point now = start; now < start + day; now += 1s) {
    for (const std::string& address : addresses) {
      if (guard.mayTry(address, now) == CodeGuard::Verdict::check) {
        guard.wrong(address, now);
        ++looked;
      }
    }
  }
  const double codes = 17.0 * 17 * 17 * 17;
  const double hoursToGuess = codes / 2 / (static_cast<double>(looked) / 24);
  EXPECT_GT(hoursToGuess, 12) << looked << " guesses looked at in a day";
  std::printf("expected time to guess with 254 addresses: %.0f h (%ld guesses a day)\n",
              hoursToGuess, looked);
}

TEST(CodeGuard, AnAddressWaitsLongerAfterEachWrongCodeAndIsForgivenInTime) {
  CodeGuard guard;
  Clock::time_point now = Clock::time_point() + 1h;
  const std::string a = "10.0.0.7";
  for (int slip = 0; slip < CodeGuard::freeSlips; ++slip) {
    ASSERT_EQ(guard.mayTry(a, now), CodeGuard::Verdict::check);
    guard.wrong(a, now);
  }
  ASSERT_EQ(guard.mayTry(a, now), CodeGuard::Verdict::check);
  Clock::duration wait = CodeGuard::firstWait;
  for (int round = 0; round < 3; ++round, wait *= 2) {
    guard.wrong(a, now);
    EXPECT_EQ(guard.mayTry(a, now + wait - 1ms), CodeGuard::Verdict::wait) << round;
    now += wait;
    EXPECT_EQ(guard.mayTry(a, now), CodeGuard::Verdict::check) << round;
  }
  EXPECT_EQ(guard.mayTry("10.0.0.8", now), CodeGuard::Verdict::check);  // only that address
  guard.wrong(a, now);
  now += CodeGuard::forgetAfter + CodeGuard::longestWait;
  for (int slip = 0; slip < CodeGuard::freeSlips; ++slip) {
    ASSERT_EQ(guard.mayTry(a, now), CodeGuard::Verdict::check) << slip;
    guard.wrong(a, now);
  }
}

TEST(Door, AnAddressHoldsOnlyAFewPlacesAndANewcomerSendsAwayTheFullestsOldest) {
  Door door;
  std::vector<std::string> sentAway;
  auto enter = [&](const std::string& address, const std::string& name) {
    return door.enter(address, [&sentAway, name] { sentAway.push_back(name); });
  };
  for (std::size_t i = 0; i < Door::perAddress; ++i)
    ASSERT_TRUE(enter("10.0.0.1", "first" + std::to_string(i)));
  // One more from there takes the place of its own oldest.
  ASSERT_TRUE(enter("10.0.0.1", "first" + std::to_string(Door::perAddress)));
  EXPECT_EQ(sentAway, std::vector<std::string>{"first0"});
  EXPECT_EQ(door.waiting("10.0.0.1"), Door::perAddress);
  sentAway.clear();
  // Fill the rest with addresses that each hold a fair share less one.
  std::size_t address = 2;
  while (door.waiting() < Door::inAll)
    ASSERT_TRUE(enter("10.0.0." + std::to_string(address++ / 4 + 2), "filler"));
  EXPECT_TRUE(sentAway.empty());
  auto newcomer = enter("10.0.9.9", "newcomer");
  ASSERT_TRUE(newcomer);
  EXPECT_EQ(sentAway, std::vector<std::string>{"first1"});
  EXPECT_EQ(door.waiting(), Door::inAll);
  EXPECT_EQ(door.waiting("10.0.0.1"), Door::perAddress - 1);
  door.leave(*newcomer);
  door.leave(*newcomer);  // twice is no matter
  EXPECT_EQ(door.waiting("10.0.9.9"), 0u);
  EXPECT_EQ(door.waiting(), Door::inAll - 1);
}

TEST(Door, WhenEveryoneHoldsAFairShareTheNewcomerIsRefused) {
  Door door;
  for (std::size_t i = 0; i < Door::inAll; ++i)
    ASSERT_TRUE(door.enter("10.0." + std::to_string(i) + ".1", {}));
  EXPECT_FALSE(door.enter("10.0.200.1", {}));
}

TEST(RoomCode, TheSecretIsTwentyCharactersOfTheQrAlphanumericSetAndComparedWhole) {
  RoomKey a = newRoomKey(), b = newRoomKey();
  EXPECT_TRUE(isRoomCode(a.code));
  EXPECT_TRUE(isRoomSecret(a.secret)) << a.secret;
  EXPECT_NE(a.secret, b.secret);
  EXPECT_TRUE(isSecretOf(a, a.secret));
  std::string almost = a.secret;
  almost.back() = almost.back() == 'A' ? 'B' : 'A';
  for (const std::string& wrong : {almost, b.secret, std::string(), a.secret.substr(1)})
    EXPECT_FALSE(isSecretOf(a, wrong)) << wrong;
  EXPECT_FALSE(isSecretOf(RoomKey("ACDE"), ""));  // a room without a secret admits no secret
}

}  // namespace
}  // namespace phones
