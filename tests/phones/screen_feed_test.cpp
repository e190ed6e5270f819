// The big screen for viewers: who may view, the whole screen first and then changed cells only,
// a viewer that skips states, the blink's clock, and the notes still to sound.
#include <gtest/gtest.h>

#include "hub_fixture.h"
#include "phones/phone_text.h"
#include "phones/screen_feed.h"

namespace phones {
namespace {

using namespace std::chrono_literals;
using Received = HubCore::Received;

TEST_F(HubCoreTest, AViewerNeedsTheCodeCountsWithTheWatchersAndCanPressNothing) {
  EXPECT_EQ(send(1, "view ACDK"), Received::wrongCode);
  EXPECT_EQ(send(1, "view acde"), Received::notAMessage);
  EXPECT_EQ(send(1, "view ACDE"), Received::accepted);
  EXPECT_TRUE(hub.viewing(1));
  EXPECT_EQ(send(1, "view ACDE"), Received::dropped);
  EXPECT_EQ(send(1, "join ACDE 1"), Received::dropped);  // a viewer never takes a seat
  EXPECT_EQ(hub.seating().seats()[0].taken, false);

  hub.publish(round(1));
  join(2, 1);
  EXPECT_EQ(send(1, "buzz 100"), Received::dropped);
  EXPECT_EQ(send(1, "key A"), Received::dropped);
  std::vector<std::string> keys;
  hub.takeKeys(keys);
  EXPECT_TRUE(keys.empty());

  // Its pongs give it the clock's offset, which it needs to place the notes.
  std::string ping = hub.ping(1, now);
  std::string id = ping.substr(ping.find("\"id\":") + 5);
  id.pop_back();
  now += 1ms;
  const std::string stamp = std::to_string(ms(now) + 250);
  now += 1ms;
  EXPECT_EQ(send(1, "pong " + id + " " + stamp), Received::accepted);
  std::vector<std::string> frames = framesTo(1);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back(), clockText(250));

  // Viewers and the phones that watch share one limit.
  join(3, 2);
  join(4, 3);
  ConnectionId next = 10;
  for (int i = 1; i < maxWatching; ++i) EXPECT_EQ(send(next++, "view ACDE"), Received::accepted);
  EXPECT_EQ(send(next++, "view ACDE"), Received::full);
  EXPECT_EQ(send(next++, "join ACDE 0"), Received::full);
  hub.disconnect(1);
  EXPECT_EQ(send(next++, "join ACDE 0"), Received::accepted);
  EXPECT_EQ(send(next++, "view ACDE"), Received::full);
}

// The runs of a screen frame, each written [start,"base64 of the cells"]: start and the cells,
// decoded. Read by hand: std::regex warns under the sanitizers' build.
std::vector<std::pair<int, std::vector<std::uint16_t>>> runsOf(const std::string& frame) {
  static const std::string digits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::pair<int, std::vector<std::uint16_t>>> runs;
  for (std::size_t open = frame.find('['); open != std::string::npos;
       open = frame.find('[', open + 1)) {
    std::size_t comma = frame.find(",\"", open);
    if (comma == std::string::npos || comma == open + 1) continue;
    std::string start = frame.substr(open + 1, comma - open - 1);
    if (start.find_first_not_of("0123456789") != std::string::npos) continue;
    std::size_t close = frame.find("\"]", comma + 2);
    if (close == std::string::npos) continue;
    std::string text = frame.substr(comma + 2, close - comma - 2);
    if (text.find_first_not_of(digits + "=") != std::string::npos) continue;
    std::vector<unsigned char> bytes;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
      if (c == '=') break;
      bits = bits << 6 | static_cast<unsigned>(digits.find(c));
      if ((count += 6) >= 8) bytes.push_back(static_cast<unsigned char>(bits >> (count -= 8)));
    }
    std::vector<std::uint16_t> cells;
    for (std::size_t b = 0; b + 1 < bytes.size(); b += 2)
      cells.push_back(static_cast<std::uint16_t>(bytes[b] | bytes[b + 1] << 8));
    runs.emplace_back(std::stoi(start), cells);
  }
  return runs;
}

class ScreenFeedTest : public ::testing::Test {
 protected:
  ScreenFeed feed;
  ViewerSeen seen;
  ScreenCells cells{};
  Clock::time_point now = Clock::time_point() + 1h;
  CursorState hidden{1, 1, false};

  ScreenFeedTest() {
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = 0x1F00 | static_cast<std::uint8_t>(i);
  }
  bool show(double seconds) { return feed.show(cells, hidden, false, seconds, now); }
};

TEST_F(ScreenFeedTest, AViewerGetsTheWholeScreenFirstAndThenTheChangedCellsOnly) {
  EXPECT_TRUE(feed.catchUp(seen, now).empty());  // nothing shown yet: nothing to send
  EXPECT_TRUE(show(10));
  std::vector<std::string> frames = feed.catchUp(seen, now);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_NE(frames[0].find(R"("whole":1)"), std::string::npos);
  auto whole = runsOf(frames[0]);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].first, 0);
  EXPECT_EQ(whole[0].second, std::vector<std::uint16_t>(cells.begin(), cells.end()));
  EXPECT_TRUE(feed.catchUp(seen, now).empty());  // current

  // Two apart by more than a few cells: two runs; two close together: one.
  cells[5] = 0x4E41;
  cells[7] = 0x4E42;
  cells[1999] = 0x8F43;
  now += 100ms;
  EXPECT_TRUE(show(10.1));
  frames = feed.catchUp(seen, now);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_NE(frames[0].find(R"("whole":0)"), std::string::npos);
  auto runs = runsOf(frames[0]);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].first, 5);
  EXPECT_EQ(runs[0].second, (std::vector<std::uint16_t>{0x4E41, cells[6], 0x4E42}));
  EXPECT_EQ(runs[1].first, 1999);
  EXPECT_EQ(runs[1].second, std::vector<std::uint16_t>{0x8F43});
}

TEST_F(ScreenFeedTest, ASlowViewerSkipsToTheNewestAndTheCursorAndBlinkClockTravel) {
  show(10);
  feed.catchUp(seen, now);
  for (int step = 0; step < 50; ++step) {  // fifty states while the viewer reads nothing
    cells[static_cast<std::size_t>(step)] = 0x0741;
    now += 50ms;
    show(10 + 0.05 * (step + 1));
  }
  std::vector<std::string> frames = feed.catchUp(seen, now);
  ASSERT_EQ(frames.size(), 1u);
  auto runs = runsOf(frames[0]);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].first, 0);
  EXPECT_EQ(runs[0].second, std::vector<std::uint16_t>(50, 0x0741));
  EXPECT_NE(frames[0].find(R"("clock":[12.500000,)"), std::string::npos) << frames[0];

  // A clock that runs on is no news; one that stood still is, and so is the cursor.
  now += 1s;
  EXPECT_FALSE(show(13.5));
  EXPECT_TRUE(show(13.2));
  EXPECT_TRUE(feed.show(cells, {3, 4, true}, false, 13.2, now));
  frames = feed.catchUp(seen, now);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_NE(frames[0].find(R"("clock":[13.200000,)"), std::string::npos) << frames[0];
  EXPECT_NE(frames[0].find(R"("cursor":[3,4,1],"cells":[])"), std::string::npos) << frames[0];
  EXPECT_TRUE(feed.show(cells, {3, 4, true}, true, 13.2, now));  // monochrome now
  EXPECT_NE(feed.catchUp(seen, now)[0].find(R"("mono":1)"), std::string::npos);
}

TEST_F(ScreenFeedTest, NotesGoOnceAndOnlyWhileTheyHaveNotEnded) {
  show(0);
  feed.play({now + 10ms, 440, 0.055});
  std::vector<std::string> frames = feed.catchUp(seen, now);
  ASSERT_EQ(frames.size(), 2u);
  const double start =
      std::chrono::duration<double, std::milli>((now + 10ms).time_since_epoch()).count();
  char expected[96];
  std::snprintf(expected, sizeof expected, R"({"type":"notes","notes":[[%.3f,440.000,55.000]]})",
                start);
  EXPECT_EQ(frames[0], expected);  // before the screen: due sooner
  EXPECT_TRUE(feed.catchUp(seen, now).empty());

  // A viewer that comes late gets the note still sounding, not the one that has ended.
  feed.play({now, 300, 0.02});
  feed.play({now + 20ms, 500, 0.02});
  ViewerSeen late;
  frames = feed.catchUp(late, now + 30ms);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_NE(frames[0].find(",440.000,"), std::string::npos);
  EXPECT_EQ(frames[0].find(",300.000,"), std::string::npos);
  EXPECT_NE(frames[0].find(",500.000,"), std::string::npos);
  // Far behind, only the newest kept notes are there.
  for (std::size_t i = 0; i < maxKeptNotes + 10; ++i) feed.play({now + 1s, 100, 0.01});
  std::string many = feed.catchUp(seen, now)[0];
  std::size_t count = 0;
  for (std::size_t at = many.find(",100.000,"); at != std::string::npos;
       at = many.find(",100.000,", at + 1))
    ++count;
  EXPECT_EQ(count, maxKeptNotes);
}

}  // namespace
}  // namespace phones
