// The viewers' side of the game: the hub is handed each page where the backend is, with the
// display kind and the console's time, and each tone the speaker takes; tones placed while the
// clock stands still as late as the speaker then plays them.
#include "party/viewer_feed.h"

#include <gtest/gtest.h>

#include <vector>

#include "virtual_console.h"

namespace {

using namespace std::chrono_literals;
using Time = MonotonicClock::time_point;

struct Shown {
  ScreenCells cells;
  CursorState cursor;
  bool monochrome;
  double seconds;
};
struct Played {
  Time start;
  double hz, seconds;
  bool operator==(const Played&) const = default;
};

struct FakeHub {
  std::vector<Shown> shown;
  std::vector<Played> notes;
  void show(const ScreenCells& cells, CursorState cursor, bool monochrome, double seconds) {
    shown.push_back({cells, cursor, monochrome, seconds});
  }
  void playNote(Time start, double hz, double seconds) { notes.push_back({start, hz, seconds}); }
};

struct FakeSpeaker : ToneSink {
  std::vector<Played> played;
  std::vector<MonotonicClock::duration> resumed;
  void open() override {}
  void play(Time start, double hz, double seconds) override {
    played.push_back({start, hz, seconds});
  }
  void hold() override {}
  void resume(MonotonicClock::duration stood) override { resumed.push_back(stood); }
  void close() override {}
};

TEST(ScreenToViewers, TheHubIsHandedThePageTheBackendIsHanded) {
  for (bool color : {true, false}) {
    VirtualBackend backend(color);
    FakeHub hub;
    ScreenToViewers<FakeHub> shown(backend, hub);
    ScreenCells cells{};
    cells[81] = 0x1E41;
    shown.present(cells, {2, 3, true});
    ASSERT_EQ(hub.shown.size(), 1u);
    EXPECT_EQ(hub.shown[0].cells, cells);
    EXPECT_EQ(hub.shown[0].cursor.column, 3);
    EXPECT_EQ(hub.shown[0].monochrome, !color);
    EXPECT_GT(hub.shown[0].seconds, 0);  // the console's clock (the virtual one moves a little
    EXPECT_LT(hub.shown[0].seconds, backend.now());  // at every look)
    ASSERT_FALSE(backend.frames().empty());
    EXPECT_EQ(backend.frames().back().cells, cells);
  }
}

TEST(NotesToViewers, TheHubHearsTheSpeakersTonesButNotItsRestsAndHeldOnesAsLateAsTheyPlay) {
  FakeSpeaker speaker;
  FakeHub hub;
  NotesToViewers<FakeHub> notes(speaker);
  const Time t = Time() + 1h;
  notes.play(t, 440, 0.1);  // before a hub is attached: the speaker alone
  notes.attach(&hub);
  notes.play(t + 100ms, 660, 0.05);
  notes.play(t + 150ms, 32767, 0.05);  // a rest
  notes.hold();
  notes.play(t + 200ms, 880, 0.05);
  EXPECT_EQ(hub.notes.size(), 1u);
  notes.resume(3s);
  EXPECT_EQ(speaker.played.size(), 4u);
  EXPECT_EQ(speaker.resumed, std::vector<MonotonicClock::duration>{3s});
  EXPECT_EQ(hub.notes, (std::vector<Played>{{t + 100ms, 660, 0.05}, {t + 3200ms, 880, 0.05}}));
  notes.attach(nullptr);
  notes.play(t + 4s, 440, 0.1);
  EXPECT_EQ(hub.notes.size(), 2u);
}

}  // namespace
