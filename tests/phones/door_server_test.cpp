// The hub's door on 127.0.0.1 against guests who want in without the code, from many addresses
// 127.0.x.y: guessing, squatting, filling the door, flooding, and a fault in a connection.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>

#include "phones/code_guard.h"
#include "phones/hub.h"
#include "phones/room_store.h"
#include "test_phone.h"

namespace phones {
namespace {

using namespace std::chrono_literals;

std::uint16_t portOf(const Hub& hub) {
  return static_cast<std::uint16_t>(std::stoi(hub.address().substr(hub.address().rfind(':') + 1)));
}

PhoneOptions from(const std::string& address) {
  PhoneOptions options;
  options.from = address;
  return options;
}

std::string secretOf(const Hub& hub) {
  return hub.joinUrl().substr(hub.joinUrl().rfind('/') + 1);
}

// The siege's report: "NAME N" lines.
struct Siege {
  explicit Siege(const std::string& arguments, const std::string& shell = "")
      : pipe(::popen((shell + LH_PHONES_SIEGE " " + arguments).c_str(), "r")) {
    if (!pipe) throw std::runtime_error("no siege");
  }
  std::string word(const char* name) {
    char line[128];
    while (std::fgets(line, sizeof line, pipe)) {
      std::string text = line;
      if (text.starts_with(std::string(name) + " "))
        return text.substr(std::strlen(name) + 1, text.find('\n') - std::strlen(name) - 1);
    }
    return "";
  }
  ~Siege() {
    if (pipe) ::pclose(pipe);
  }
  long number(const char* name) {
    char line[128];
    while (std::fgets(line, sizeof line, pipe)) {
      std::string text = line;
      if (text.starts_with(std::string(name) + " ")) return std::atol(line + std::strlen(name));
    }
    return -1;
  }
  FILE* pipe;
};

struct Joined {
  std::unique_ptr<TestPhone> phone;
  std::string seat;  // its seat frame, empty when refused
};

Joined join(std::uint16_t port, const std::string& code, const std::string& token = "",
            PhoneOptions options = {}) {
  Joined j{std::make_unique<TestPhone>(port, options), ""};
  j.phone->send("join " + code + " 0" + (token.empty() ? "" : " " + token));
  while (auto frame = j.phone->receive(2s)) {
    if (jsonString(*frame, "type") == "seat") {
      j.seat = *frame;
      break;
    }
    if (jsonString(*frame, "type") == "refused") break;
  }
  return j;
}

// What the hub admits while 254 addresses guess the typed code.
TEST(HubDoor, GuessingFromManyAddressesIsHopelessAndTheQrCodeStillAdmits) {
  Hub hub({.bindAddress = "127.0.0.1", .port = 0}, [] {});
  const auto start = Clock::now();
  Siege siege("guess " + std::to_string(portOf(hub)) + " 3");
  // The siege's wrong codes soon pause the typed ones (for minutes): wait for that.
  for (auto deadline = Clock::now() + 10s; !hub.typedCodesPaused() && Clock::now() < deadline;)
    std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(hub.typedCodesPaused());
  Joined typed = join(portOf(hub), hub.roomCode(), "", from("127.0.3.1"));
  EXPECT_EQ(typed.seat, "");  // typed codes are refused for now, the right one too
  Joined scanned = join(portOf(hub), secretOf(hub), "", from("127.0.3.2"));
  EXPECT_EQ(jsonNumber(scanned.seat, "seat"), 1);
  const long looked = siege.number("looked");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Only the hub's small allowance was looked at; at its rate, half of the 83,521 codes take days.
  EXPECT_LE(looked, CodeGuard::hubBurst + seconds * CodeGuard::hubPerSecond + 1) << looked;
  EXPECT_GT(siege.number("paused"), 0);
}

TEST(HubDoor, AFreedSeatsTokenNeverSitsAgainAndANewCodeKeepsTheSeated) {
  Hub hub({.bindAddress = "127.0.0.1", .port = 0}, [] {});
  const std::uint16_t port = portOf(hub);
  Joined host = join(port, hub.roomCode());
  Joined squatter = join(port, hub.roomCode());
  ASSERT_EQ(jsonNumber(squatter.seat, "seat"), 2);
  const std::string squatterToken = jsonString(squatter.seat, "token");
  const std::string hostToken = jsonString(host.seat, "token");
  const std::string oldCode = hub.roomCode(), oldSecret = secretOf(hub);

  hub.freeSeat(2);
  squatter.phone.reset();
  Joined back = join(port, oldCode, squatterToken);
  EXPECT_EQ(jsonNumber(back.seat, "seat"), 0);  // it watches
  EXPECT_FALSE(hub.seats()[1].taken);

  hub.newRoom();
  EXPECT_NE(hub.roomCode(), oldCode);
  EXPECT_NE(secretOf(hub), oldSecret);
  for (const std::string& code : {oldCode, oldSecret})
    EXPECT_EQ(join(port, code, "", from("127.0.4.1")).seat, "") << code;
  host.phone.reset();  // the seated phone drops and comes back with what it knew
  Joined hostBack = join(port, oldCode, hostToken);
  EXPECT_EQ(jsonNumber(hostBack.seat, "seat"), 1);
  EXPECT_EQ(jsonNumber(join(port, hub.roomCode()).seat, "seat"), 2);
}

class KeptRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lh-state-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    ::setenv("XDG_STATE_HOME", folder.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_STATE_HOME");
    std::filesystem::remove_all(folder);
  }
  HubOptions options() const {
    return {.bindAddress = "127.0.0.1", .port = 0, .roomFile = defaultRoomFile(8021)};
  }
  std::filesystem::path folder;
};

// After a restart the room is the same: the same code and QR code, and every phone's token
// seats it where it sat.
TEST_F(KeptRoomTest, ARestartFindsEveryPhoneItsSeat) {
  std::string code, secret, first, second;
  {
    Hub hub(options(), [] {});
    code = hub.roomCode();
    secret = secretOf(hub);
    first = jsonString(join(portOf(hub), code).seat, "token");
    second = jsonString(join(portOf(hub), secret).seat, "token");
    hub.freeSeat(1);
  }
  Hub again(options(), [] {});
  EXPECT_EQ(again.roomCode(), code);
  EXPECT_EQ(secretOf(again), secret);
  EXPECT_EQ(jsonNumber(join(portOf(again), code, second).seat, "seat"), 2);
  EXPECT_EQ(jsonNumber(join(portOf(again), code, first).seat, "seat"), 0);  // freed: for good
  again.newRoom();
  const std::string newCode = again.roomCode();
  // The hub's thread writes it: wait for it, up to a deadline far beyond a loaded machine's.
  std::string kept;
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       kept != newCode && std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(10ms)) {
    auto room = loadRoom(defaultRoomFile(8021), std::chrono::system_clock::now());
    kept = room ? room->key.code : "";
  }
  EXPECT_EQ(kept, newCode);
}

// A socket listening on 127.0.0.1, on the port given or one of the system's choosing.
struct Listener {
  explicit Listener(std::uint16_t port) : fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t size = sizeof address;
    listening = ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                ::listen(fd, 1) == 0 &&
                ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    this->port = ntohs(address.sin_port);
  }
  ~Listener() { ::close(fd); }
  int fd;
  bool listening = false;
  std::uint16_t port = 0;
};

// A room that gave way to the next port comes back on that port, where its phones look, even
// when the port it asked for is free again.
TEST_F(KeptRoomTest, ARoomThatGaveWayToTheNextPortComesBackThere) {
  std::optional<Listener> taken;
  for (int attempt = 0; attempt < 20 && !taken; ++attempt) {
    taken.emplace(0);
    if (taken->port >= 65535 || !Listener(taken->port + 1).listening) taken.reset();
  }
  ASSERT_TRUE(taken && taken->listening);
  const std::uint16_t asked = taken->port;
  HubOptions options = {.bindAddress = "127.0.0.1",
                        .port = asked,
                        .portsToTry = 3,
                        .roomFile = defaultRoomFile(asked)};
  std::string code;
  {
    Hub hub(options, [] {});
    ASSERT_EQ(portOf(hub), asked + 1);
    code = hub.roomCode();
  }
  taken.reset();
  Hub again(options, [] {});
  EXPECT_EQ(portOf(again), asked + 1);
  EXPECT_EQ(again.roomCode(), code);
}

TEST(HubDoor, FloodsOfPingsOrEmptyFragmentsAreCutOffAndTheSeatStays) {
  Hub hub({.bindAddress = "127.0.0.1", .port = 0}, [] {});
  const std::uint16_t port = portOf(hub);
  for (bool pings : {true, false}) {
    Joined flooder = join(port, hub.roomCode());
    const std::string token = jsonString(flooder.seat, "token");
    const int seat = jsonNumber(flooder.seat, "seat");
    ASSERT_EQ(token.size(), 32u);
    const auto end = Clock::now() + 3s;
    std::atomic<bool> closed{false};
    std::thread watch([&] { closed = flooder.phone->closedWithin(3s); });
    while (!closed && Clock::now() < end) {
      if (pings) {
        flooder.phone->ping();
      } else {
        flooder.phone->sendFragment("");
      }
    }
    watch.join();
    EXPECT_TRUE(closed) << (pings ? "pings" : "empty fragments");
    EXPECT_TRUE(hub.seats()[static_cast<std::size_t>(seat - 1)].taken);
    flooder.phone.reset();
    EXPECT_EQ(jsonNumber(join(port, hub.roomCode(), token).seat, "seat"), seat);
  }
}

// A fault in a connection's handler (here the game's wake, which the hub calls from there) ends
// that connection: its seat shows away, and the fault is told once.
TEST(HubDoor, AFaultInAConnectionClosesItAndIsToldOnce) {
  std::atomic<bool> fail{false};
  Hub hub({.bindAddress = "127.0.0.1", .port = 0}, [&] {
    if (fail.exchange(false)) throw std::runtime_error("de wekker is stuk");
  });
  Joined phone = join(portOf(hub), hub.roomCode());
  ASSERT_TRUE(hub.seats()[0].connected);
  Phase answer;
  answer.screen = Phase::Screen::answer;
  answer.players = 1;
  answer.answering = 1;
  hub.publish(answer);
  testing::internal::CaptureStderr();
  fail = true;
  phone.phone->send("key A");  // a letter for the game: the hub wakes it
  const bool closed = phone.phone->closedWithin(2s);
  for (auto deadline = Clock::now() + 10s; hub.seats()[0].connected && Clock::now() < deadline;)
    std::this_thread::sleep_for(10ms);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(hub.seats()[0].taken);
  EXPECT_FALSE(hub.seats()[0].connected);
  EXPECT_NE(told.find("de wekker is stuk"), std::string::npos) << told;
  EXPECT_EQ(told.find("de wekker is stuk"), told.rfind("de wekker is stuk")) << told;
}

// With the descriptors of a desktop (ulimit -n 1024) and ten addresses holding all they can, a
// seated phone that drops comes back at once and a new phone joins. The hub runs in a process of
// its own for its limit, the ten in another.
TEST(HubDoor, TenAddressesHoldingAllTheyCanKeepNoPhoneOut) {
  Siege host("host 27", "ulimit -n 1024 && exec ");
  const auto port = static_cast<std::uint16_t>(host.number("port"));
  const std::string code = host.word("code");
  ASSERT_GT(port, 0);
  Joined seated = join(port, code, "", from("127.0.5.1"));
  const std::string token = jsonString(seated.seat, "token");
  ASSERT_EQ(token.size(), 32u);
  Siege siege("hold " + std::to_string(port) + " 24 10");
  for (int second = 0; second < 20; ++second) seated.phone->receive(1s);  // answers the pings
  seated.phone.reset();
  const auto dropped = Clock::now();
  Joined back;
  while (back.seat.empty() && Clock::now() - dropped < 2s) {
    try {
      back = join(port, code, token, from("127.0.5.1"));
    } catch (const std::runtime_error&) {
    }
  }
  const auto backAfter = Clock::now() - dropped;
  EXPECT_EQ(jsonNumber(back.seat, "seat"), 1);
  EXPECT_LT(backAfter, 2s);
  Joined newcomer;
  try {
    newcomer = join(port, code, "", from("127.0.5.2"));
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(jsonNumber(newcomer.seat, "seat"), 2);
  const long held = siege.number("held");
  EXPECT_GT(held, 0);
  std::printf("back after %.0f ms; the ten had at most %ld connections open at once\n",
              std::chrono::duration<double, std::milli>(backAfter).count(), held);
}

}  // namespace
}  // namespace phones
