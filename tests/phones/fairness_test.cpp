// Fair buzzing over real, unequal links: the hub and two phones in network namespaces of the
// test's own, one link delayed 3 +- 1 ms each way and the other 20 +- 10 ms. Whenever the presses
// are at least 10 ms apart, the earlier one wins, whichever phone made it.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace phones
