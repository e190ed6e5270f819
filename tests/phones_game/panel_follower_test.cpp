// The panel beside the game follows the seats at most once a tick: churn of phones joining and
// leaving costs the screen one showing a tick, and the last seats still show by the next tick,
// even while the game waits for a key with nothing else due.
#include "party/panel_follower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "party/phone_keys.h"
#include "virtual_console.h"

namespace {

struct FakeDesk : JoinDesk {
  JoinCard joinCard{{}, "http://127.0.0.1:8021/", "KMRT"};
  SeatsNow seats;

  const JoinCard& card() const override { return joinCard; }
  SeatsNow seatsNow() const override { return seats; }
  void freeSeat(int) override {}
  void newRoom() override {}
};

struct Showing {
  double at;
  int spectators;
};

// The spectators as the panel writes them.
int spectatorsOn(const SidePanel& panel) {
  std::string cells;
  for (std::uint16_t cell : panel) cells += static_cast<char>(cell & 0xFF);
  std::size_t at = cells.find("Kijkers: ");
  return at == std::string::npos ? -1 : std::atoi(cells.c_str() + at + 9);
}

long tickOf(double seconds) {
  return static_cast<long>(std::floor(seconds * ticksPerSecond));
}

}  // namespace

TEST(PanelFollower, ChurnShowsThePanelAtMostOnceATickAndTheLastSeatsByTheNextTick) {
  FakeDesk desk;
  std::vector<Showing> shown;
  double now = 0;
  PanelFollower follower(desk, [&](const SidePanel& panel) {
    shown.push_back({now, spectatorsOn(panel)});
  });
  // A phone joins and leaves at every look, a thousand looks in a second.
  for (int look = 0; look < 1000; ++look) {
    now = look * 0.001;
    desk.seats.spectators = look % 2;
    follower.look(now);
  }
  std::set<long> ticks;
  for (const Showing& showing : shown) ticks.insert(tickOf(showing.at));
  EXPECT_EQ(ticks.size(), shown.size()) << "two showings in one tick";
  EXPECT_GE(shown.size(), 18u);
  EXPECT_LE(shown.size(), 19u);

  // Then it settles in the tick of a showing: shown at the next tick, not before.
  desk.seats.spectators = 7;
  now = shown.back().at;
  double again = follower.look(now);
  EXPECT_NE(shown.back().spectators, 7);
  EXPECT_GT(again, now);
  EXPECT_EQ(tickOf(again), tickOf(now) + 1);
  now = again;
  EXPECT_TRUE(std::isinf(follower.look(now)));
  EXPECT_EQ(shown.back().spectators, 7);
  EXPECT_TRUE(std::isinf(follower.look(now + 1))) << "nothing changed: nothing to show";
  EXPECT_EQ(shown.back().at, now);
}

class PanelBesideTheGame : public VirtualConsoleTest {};

TEST_F(PanelBesideTheGame, ASeatHeldBackEndsTheWaitForAKeyAtTheNextTick) {
  struct NoHub {
    void publish(const phones::Phase&) {}
    void takeKeys(std::vector<std::string>&) {}
    bool keepKeyboardBuzz(const std::string&, phones::Clock::time_point) { return false; }
    std::optional<phones::Clock::time_point> buzzDeadline() { return std::nullopt; }
  } hub;
  FakeDesk desk;
  std::vector<Showing> shown;
  PanelFollower follower(desk, [&](const SidePanel& panel) {
    shown.push_back({backend->now(), spectatorsOn(panel)});
    desk.seats.spectators = 2;  // a phone comes in the same tick
  });
  PhoneKeys<NoHub> keys(*backend, hub, [&](double now) { return follower.look(now); });
  console.attach(keys);
  EXPECT_FALSE(run([&] {
    for (;;) console.pollKey();
  })) << "the game waits for a key that never comes";
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].spectators, 0);
  EXPECT_EQ(shown[1].spectators, 2);
  EXPECT_EQ(tickOf(shown[1].at), tickOf(shown[0].at) + 1);
}
