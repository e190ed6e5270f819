// The hub's server on 127.0.0.1, reached by test phones: joining, seats over reconnections, the
// page and its fixed routes, and every refusal.
#include <utility>  // before Asio: Boost 1.74 with C++20 on GCC 12 needs it first

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <boost/asio.hpp>

#include <atomic>
#include <optional>
#include <thread>

#include "phones/code_guard.h"
#include "phones/hub.h"
#include "phones/room_code.h"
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
  // Waits for `done`, bounded generously: a shared machine may be slow, never this slow.
  template <class Condition>
  static bool eventually(Condition done) {
    auto end = std::chrono::steady_clock::now() + 10s;
    while (!done())
      if (std::chrono::steady_clock::now() > end)
        return false;
      else
        std::this_thread::sleep_for(1ms);
    return true;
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
  const std::string secret = hub.joinUrl().substr(("HTTP://" + host + "/J/").size());
  EXPECT_EQ(hub.joinUrl(), "HTTP://" + host + "/J/" + secret);
  EXPECT_TRUE(isRoomSecret(secret)) << secret;
  HttpAnswer page = httpGet(port, "/", host);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Meedoen"), std::string::npos);
  EXPECT_EQ(httpGet(port, "/J/" + hub.roomCode(), host).body, page.body);
  EXPECT_EQ(httpGet(port, "/J/" + secret, host).body, page.body);
  EXPECT_EQ(httpGet(port, "/phone.js", host).status, 200);
  EXPECT_EQ(httpGet(port, "/phone.css", host).status, 200);
  for (const char* target : {"/index.html/", "/../phone.js", "/J/", "/J/ACDEF", "/etc/passwd",
                             "/phone.js?x", "/ws", "/J/ACD1", "/J/0123456789ABCDEFGHI"})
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
  EXPECT_EQ(jsonList(*state, "seats"), (std::vector<int>{0, 2, 0})) << *state;  // 2: connected
}

TEST_F(HubServer, AfterAFewWrongCodesAnAddressWaitsAndItsNextCodeIsNotLookedAt) {
  const std::string wrong = hub.roomCode() == "AAAA" ? "join CCCC 0" : "join AAAA 0";
  TestPhone guesser(port);
  // A typing slip or three is forgiven, and the connection stays for the next try.
  for (int attempt = 0; attempt <= CodeGuard::freeSlips; ++attempt) {
    guesser.send(wrong);
    EXPECT_EQ(jsonString(guesser.receive().value_or(""), "reason"), "code") << attempt;
  }
  guesser.send("join " + hub.roomCode() + " 0");
  EXPECT_EQ(jsonString(guesser.receive().value_or(""), "reason"), "wait");
  EXPECT_TRUE(guesser.closedWithin(2s));
  EXPECT_FALSE(hub.anyPhoneConnected());
}

TEST_F(HubServer, ThePageGoesGzippedWhereTakenAndAnUnchangedOneIsNotSentAgain) {
  HttpAnswer plain = httpGet(port, "/phone.js", host);
  HttpAnswer zipped = httpGet(port, "/phone.js", host, 0, {{"Accept-Encoding", "br, gzip;q=0.8"}});
  ASSERT_EQ(zipped.status, 200);
  EXPECT_EQ(zipped.headers["content-encoding"], "gzip");
  EXPECT_EQ(plain.headers.count("content-encoding"), 0u);
  EXPECT_EQ(zipped.body.substr(0, 2), "\x1f\x8b");
  EXPECT_LT(zipped.body.size() * 2, plain.body.size());
  EXPECT_EQ(httpGet(port, "/phone.js", host, 0, {{"Accept-Encoding", "gzip;q=0"}}).body,
            plain.body);
  const std::string tag = plain.headers["etag"];
  EXPECT_EQ(tag, zipped.headers["etag"]);
  EXPECT_NE(tag, httpGet(port, "/phone.css", host).headers["etag"]);
  EXPECT_EQ(plain.headers["cache-control"], "no-cache");
  HttpAnswer again = httpGet(port, "/phone.js", host, 0, {{"If-None-Match", tag}});
  EXPECT_EQ(again.status, 304);
  EXPECT_EQ(again.body, "");
  EXPECT_EQ(httpGet(port, "/phone.js", host, 0, {{"If-None-Match", "\"old\""}}).status, 200);
}

// How long a connection stays open after its answer to one request.
std::chrono::steady_clock::duration openAfterOneRequest(std::uint16_t port, bool askToClose) {
  boost::asio::io_context io;
  boost::asio::ip::tcp::socket socket(io);
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), port});
  const std::string request = "GET /phone.css HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\n" + (askToClose ? "Connection: close\r\n" : "") + "\r\n";
  boost::asio::write(socket, boost::asio::buffer(request));
  const auto start = std::chrono::steady_clock::now();
  boost::system::error_code error;
  std::string answer;
  char buffer[4096];
  while (!error) answer.append(buffer, socket.read_some(boost::asio::buffer(buffer), error));
  EXPECT_EQ(error, boost::asio::error::eof);
  EXPECT_NE(answer.find("200 OK"), std::string::npos);
  return std::chrono::steady_clock::now() - start;
}

TEST_F(HubServer, ARequestThatAsksToCloseIsClosedAndAnIdleOneSoon) {
  // Where the join's time is long, a connection idles 2 s after a request: one closed in half
  // that was closed because it asked, however slow the machine.
  Hub patient(HubOptions{.bindAddress = "127.0.0.1", .port = 0, .joinTimeout = 10s}, [] {});
  const auto patientPort = static_cast<std::uint16_t>(
      std::stoi(patient.address().substr(patient.address().rfind(':') + 1)));
  EXPECT_LT(openAfterOneRequest(patientPort, true), 1s);
  // Else it is closed after the idle time, here the 400 ms of a join rather than those 2 s.
  EXPECT_LT(openAfterOneRequest(port, false), 2s);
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
  EXPECT_TRUE(eventually([&] { return !hub.seats()[0].connected; }));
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

// How long the game's calls take beside a crowd of phones is the benchmark's to measure.
TEST_F(HubServer, AFloodingPhoneDoesNotKeepOutTheOthersKeys) {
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
  ASSERT_TRUE(eventually([&] { return hub.seats()[1].connected; }));
  player->send("key K");
  EXPECT_EQ(keysWithin(10s), std::vector<std::string>{"K"});
  stop = true;
  flood.join();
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

// A port another program holds, for as long as it lives.
struct TakenPort {
  int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  std::uint16_t port = 0;
  TakenPort() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        listen(socket, 1) == 0 &&
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
      port = ntohs(address.sin_port);
  }
  ~TakenPort() { close(socket); }
};

TEST(HubPort, ATakenPortGivesWayToTheNextFreeOneOnlyWhenItMay) {
  TakenPort taken;
  ASSERT_NE(taken.port, 0);
  Hub moved(HubOptions{.bindAddress = "127.0.0.1", .port = taken.port, .portsToTry = 10}, [] {});
  int port = std::stoi(moved.address().substr(moved.address().rfind(':') + 1));
  EXPECT_GT(port, taken.port);
  EXPECT_LT(port, taken.port + 10);
  EXPECT_NE(moved.joinUrl().find(":" + std::to_string(port) + "/J/"), std::string::npos);
  try {
    Hub refused(HubOptions{.bindAddress = "127.0.0.1", .port = taken.port}, [] {});
    ADD_FAILURE() << "listens on a taken port";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(":" + std::to_string(taken.port) + " ("),
              std::string::npos)
        << error.what();
  }
}

TEST(HubEnd, EveryPhoneIsToldThatTheGameHasEndedAndLetGo) {
  std::optional<Hub> hub;
  hub.emplace(HubOptions{.bindAddress = "127.0.0.1", .port = 0}, [] {});
  auto port =
      static_cast<std::uint16_t>(std::stoi(hub->address().substr(hub->address().rfind(':') + 1)));
  std::vector<std::unique_ptr<TestPhone>> phones;
  for (int seat : {1, 0, 0, 0}) {  // three players and a spectator
    phones.push_back(std::make_unique<TestPhone>(port));
    phones.back()->send("join " + hub->roomCode() + " " + std::to_string(seat));
    ASSERT_TRUE(phones.back()->receive("seat"));
  }
  TestPhone stranger(port);  // not joined: told nothing, only closed
  hub.reset();
  for (auto& phone : phones) {
    EXPECT_TRUE(phone->receive("ended"));
    EXPECT_TRUE(phone->closedWithin(2s));
  }
  EXPECT_FALSE(stranger.receive());
  EXPECT_TRUE(stranger.closedWithin(2s));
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
  // A thousand whole new screens while the viewer reads nothing: it is sent what the connection
  // takes, the newest last, and it is kept (a queue of them would have it cut off as too slow).
  for (int n = 1; n <= 1000; ++n) hub.show(pageOf(n), {}, false, n / 100.0);
  std::optional<std::string> last;
  while ((last = viewer.receive("screen")) &&
         last->find(R"("clock":[10.000000,)") == std::string::npos) {
  }
  EXPECT_TRUE(last) << "the newest screen never came";
  // Nothing older waits behind the newest.
  hub.show(pageOf(1001), {}, false, 10.01);
  auto next = viewer.receive("screen");
  ASSERT_TRUE(next);
  EXPECT_NE(next->find(R"("clock":[10.010000,)"), std::string::npos) << *next;
  EXPECT_FALSE(hub.anyPhoneConnected());  // a viewer is no phone

  // It is not told the phones' state (which would come before the next screen), and a key from
  // it is nothing (handled before the refusal of the frame after it).
  auto phone = joined();
  EXPECT_TRUE(phone->receive("state"));
  hub.show(pageOf(1002), {}, false, 10.02);
  std::optional<std::string> frame;
  while ((frame = viewer.receive()) && jsonString(*frame, "type") != "screen")
    EXPECT_NE(jsonString(*frame, "type"), "state") << *frame;
  EXPECT_TRUE(frame) << "no next screen";
  viewer.send("key A");
  viewer.send("hello");
  EXPECT_EQ(jsonString(viewer.receive("refused").value_or(""), "reason"), "message");
  std::vector<std::string> keys;
  hub.takeKeys(keys);
  EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace phones
