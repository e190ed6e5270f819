// The hub's server on 127.0.0.1, reached by test phones: joining, seats over reconnections, the
// page and its fixed routes, and every refusal.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "phones/hub.h"
#include "test_phone.h"

namespace phones {
namespace {

using namespace std::chrono_literals;

class HubServer : public ::testing::Test {
 protected:
  std::atomic<int> wakes{0};
  Hub hub{HubOptions{.bindAddress = "127.0.0.1", .port = 0, .joinTimeout = 400ms},
          [this] { ++wakes; }};
  std::uint16_t port =
      static_cast<std::uint16_t>(std::stoi(hub.address().substr(hub.address().rfind(':') + 1)));
  std::string host = "127.0.0.1:" + std::to_string(port);

  // A phone that has joined; its seat frame in `seat`.
  std::unique_ptr<TestPhone> joined(int askSeat = 0, const std::string& token = "",
                                    std::string* seatFrame = nullptr) {
    auto phone = std::make_unique<TestPhone>(port);
    phone->send("join " + hub.roomCode() + " " + std::to_string(askSeat) +
                (token.empty() ? "" : " " + token));
    auto frame = phone->receive("seat");
    EXPECT_TRUE(frame) << "no seat";
    if (seatFrame && frame) *seatFrame = *frame;
    return phone;
  }
  std::vector<std::string> keysWithin(std::chrono::milliseconds timeout) {
    std::vector<std::string> keys;
    auto end = std::chrono::steady_clock::now() + timeout;
    while (keys.empty() && std::chrono::steady_clock::now() < end) {
      hub.takeKeys(keys);
      std::this_thread::sleep_for(1ms);
    }
    return keys;
  }
};

TEST_F(HubServer, SaysWhereItListensAndServesThePageAtItsFixedRoutesOnly) {
  EXPECT_EQ(hub.address(), "http://" + host + "/");
  EXPECT_EQ(hub.joinUrl(), "HTTP://" + host + "/J/" + hub.roomCode());
  HttpAnswer page = httpGet(port, "/", host);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Meedoen"), std::string::npos);
  EXPECT_EQ(httpGet(port, "/J/" + hub.roomCode(), host).body, page.body);
  EXPECT_EQ(httpGet(port, "/phone.js", host).status, 200);
  EXPECT_EQ(httpGet(port, "/phone.css", host).status, 200);
  for (const char* target :
       {"/index.html/", "/../phone.js", "/J/", "/J/ACDEF", "/etc/passwd", "/phone.js?x", "/ws"})
    EXPECT_NE(httpGet(port, target, host).status, 200) << target;
  EXPECT_EQ(httpGet(port, "/", "evil.example:" + std::to_string(port)).status, 421);
  EXPECT_EQ(httpGet(port, "/", host, 4000).status, 0);  // a request too large: closed
}

TEST_F(HubServer, APhoneJoinsWithTheCodeOnlyAndTheGameIsWoken) {
  EXPECT_FALSE(hub.anyPhoneConnected());
  TestPhone stranger(port);
  stranger.send("join " + std::string(hub.roomCode() == "ACDE" ? "ACDF" : "ACDE") + " 0");
  auto refusal = stranger.receive();
  ASSERT_TRUE(refusal);
  EXPECT_EQ(jsonString(*refusal, "reason"), "code");
  EXPECT_FALSE(hub.anyPhoneConnected());

  const int wakesBefore = wakes;
  std::string seat;
  auto phone = joined(2, "", &seat);
  EXPECT_EQ(jsonNumber(seat, "seat"), 2);
  EXPECT_TRUE(hub.anyPhoneConnected());
  EXPECT_TRUE(hub.seats()[1].connected);
  EXPECT_GT(wakes, wakesBefore);
  auto state = phone->receive("state");
  ASSERT_TRUE(state);
  EXPECT_EQ(jsonNumber(*state, "seats"), 0);  // [0,2,0]: seat 1 free
  EXPECT_NE(state->find(R"("seats":[0,2,0])"), std::string::npos) << *state;
}

TEST_F(HubServer, WrongCodesFromOneAddressAreCutOffSoon) {
  const std::string wrong = hub.roomCode() == "AAAA" ? "join CCCC 0" : "join AAAA 0";
  int keptOpen = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    TestPhone guesser(port);
    guesser.send(wrong);
    EXPECT_EQ(jsonString(guesser.receive().value_or(""), "reason"), "code");
    keptOpen += !guesser.closedWithin(300ms);
  }
  // A typing slip or two is forgiven; guessing is not.
  EXPECT_GE(keptOpen, 2);
  EXPECT_LT(keptOpen, 8);
  auto player = joined();  // the right code still admits
  EXPECT_TRUE(hub.anyPhoneConnected());
}

TEST_F(HubServer, AReloadKeepsTheSeatAndTheFourthPhoneWatches) {
  std::string seat;
  auto first = joined(0, "", &seat);
  const std::string token = jsonString(seat, "token");
  ASSERT_EQ(token.size(), 32u);
  auto second = joined();
  auto third = joined();
  std::string fourth;
  auto watcher = joined(0, "", &fourth);
  EXPECT_EQ(jsonNumber(fourth, "seat"), 0);
  EXPECT_EQ(hub.spectators(), 1);
  first.reset();  // the page goes away
  for (int i = 0; i < 200 && hub.seats()[0].connected; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_TRUE(hub.seats()[0].taken);
  EXPECT_FALSE(hub.seats()[0].connected);
  auto back = joined(3, token, &seat);
  EXPECT_EQ(jsonNumber(seat, "seat"), 1);
  hub.freeSeat(1);
  EXPECT_EQ(jsonNumber(back->receive("seat").value_or(""), "seat"), 0);
}

TEST_F(HubServer, RefusesAStrangeHostOrOriginAnOversizeFrameAndASilentConnection) {
  PhoneOptions strangeHost, strangeOrigin, noOrigin;
  strangeHost.host = "evil.example:" + std::to_string(port);
  strangeOrigin.origin = "http://evil.example";
  noOrigin.origin = "null";
  for (const PhoneOptions& options : {strangeHost, strangeOrigin, noOrigin})
    EXPECT_THROW(TestPhone(port, options), std::runtime_error);

  auto big = joined();
  big->send("key " + std::string(300, 'A'));
  EXPECT_TRUE(big->closedWithin(2s));

  TestPhone silent(port);
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(silent.closedWithin(3s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);

  TestPhone babbler(port);
  for (int i = 0; i < 10; ++i) babbler.send("hello");
  EXPECT_TRUE(babbler.closedWithin(2s));
}

TEST_F(HubServer, AFloodingPhoneNeitherHoldsUpTheGameNorKeepsOutTheOthersKeys) {
  auto player = joined(1);
  Phase answer;
  answer.screen = Phase::Screen::answer;
  answer.players = 2;
  answer.answering = 1;
  answer.round = 1;
  hub.publish(answer);
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    auto flooder = joined(2);
    while (!stop) flooder->send("key A");  // not its field: every one is dropped
  });
  std::this_thread::sleep_for(200ms);
  Clock::duration longest{};
  std::vector<std::string> keys;
  player->send("key K");
  auto end = Clock::now() + 3s;
  while (keys.empty() && Clock::now() < end) {
    auto before = Clock::now();
    hub.takeKeys(keys);
    longest = std::max(longest, Clock::now() - before);
  }
  stop = true;
  flood.join();
  EXPECT_EQ(keys, std::vector<std::string>{"K"});
  // A lock held for a few steps of plain data, never across the network.
  EXPECT_LT(longest, 50ms);
}

TEST_F(HubServer, APhonesBuzzBecomesItsPlayersDigit) {
  auto phone = joined(2);
  Phase round;
  round.screen = Phase::Screen::round;
  round.players = 2;
  round.buzzOpen = true;
  round.round = 1;
  round.points = 27;
  hub.publish(round);
  std::optional<std::string> state;
  while ((state = phone->receive("state")) && state->find(R"("buzz":true)") == std::string::npos) {
  }
  ASSERT_TRUE(state);
  EXPECT_EQ(jsonNumber(*state, "points"), 27);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%.3f", phone->nowMs());
  phone->send(std::string("buzz ") + stamp);
  EXPECT_EQ(keysWithin(2s), std::vector<std::string>{"2"});
}

}  // namespace
}  // namespace phones

namespace phones {
namespace {

// A page whose every cell shows `n`.
ScreenCells pageOf(int n) {
  ScreenCells cells;
  cells.fill(static_cast<std::uint16_t>(0x0700 | (n & 0xFF)));
  return cells;
}

TEST_F(HubServer, TheViewersPageAndAViewerThatReadsSlowlyGetsTheNewestScreenNotAQueue) {
  HttpAnswer page = httpGet(port, "/scherm", host);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Geluid aan"), std::string::npos);
  EXPECT_EQ(httpGet(port, "/scherm/" + hub.roomCode(), host).body, page.body);
  for (const char* file : {"/viewer.js", "/viewer.css", "/font.js"})
    EXPECT_EQ(httpGet(port, file, host).status, 200) << file;
  EXPECT_NE(httpGet(port, "/scherm/", host).status, 200);
  EXPECT_EQ(hub.viewerAddress(), "http://" + host + "/scherm");

  hub.show(pageOf(0), {}, false, 0);
  TestPhone viewer(port);
  viewer.send("view " + hub.roomCode());
  auto first = viewer.receive("screen");
  ASSERT_TRUE(first);
  EXPECT_NE(first->find(R"("whole":1)"), std::string::npos);
  // A thousand screens while the viewer reads nothing: it is sent what the connection takes, and
  // the newest last.
  for (int n = 1; n <= 1000; ++n) hub.show(pageOf(n), {}, false, n / 100.0);
  std::this_thread::sleep_for(200ms);
  int frames = 0;
  std::string last;
  while (auto frame = viewer.receive("screen", 300ms)) {
    ++frames;
    last = *frame;
  }
  EXPECT_LT(frames, 100);
  EXPECT_NE(last.find(R"("clock":[10.000000,)"), std::string::npos) << last;
  EXPECT_FALSE(hub.anyPhoneConnected());  // a viewer is no phone

  // It is not told the phones' state, and a key from it is nothing.
  auto phone = joined();
  EXPECT_TRUE(phone->receive("state"));
  EXPECT_FALSE(viewer.receive("state", 300ms));
  viewer.send("key A");
  EXPECT_TRUE(keysWithin(100ms).empty());
}

}  // namespace
}  // namespace phones
