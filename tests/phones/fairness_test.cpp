// Fair buzzing over real, unequal links: the hub and two phones in network namespaces of the
// test's own, one link delayed 3 +- 1 ms each way and the other 20 +- 10 ms. Whenever the presses
// are at least 10 ms apart, the earlier one wins, whichever phone made it; a doctored page gains
// nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "buzz_races.h"
#include "net_lab.h"

namespace phones {
namespace {

TEST(PhonesFairness, TheEarlierPressWinsOverUnequalLinksWhenTenMillisecondsApart) {
  if (auto why = NetLab::unavailable()) GTEST_SKIP() << *why;
  NetLab lab({"3+1U", "20+10U"});
  BuzzRaces races(lab);
  BuzzRaces::Tally tally = races.run(40, std::chrono::milliseconds(10));
  EXPECT_EQ(tally.right, 40) << tally.wrong << " won by the later press, " << tally.undecided
                             << " undecided";
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// A doctored page on a 3 +- 1 ms link stamps one pong in four, and every press, 250 ms early, and
// presses 20 ms after the honest player: it wins no race, and its presence holds the honest
// player's buzzes up by at most 10 ms against an honest page beside him.
TEST(PhonesFairness, ADoctoredPageWinsNoRaceAndHoldsNoBuzzUp) {
  if (auto why = NetLab::unavailable()) GTEST_SKIP() << *why;
  NetLab lab({"3+1U", "3+1U"});
  const std::chrono::milliseconds later(20);
  BuzzRaces::Tally honest = BuzzRaces(lab).run(20, later, 0);
  BuzzRaces::Tally doctored = BuzzRaces(
                                  lab, [] {}, true)
                                  .run(20, later, 0);
  EXPECT_EQ(doctored.right, 20) << doctored.wrong << " won by the doctored page";
  EXPECT_EQ(honest.right, 20);
  EXPECT_LE(median(doctored.decidedMs), median(honest.decidedMs) + 10)
      << "honest " << median(honest.decidedMs) << " ms";
}

}  // namespace
}  // namespace phones
