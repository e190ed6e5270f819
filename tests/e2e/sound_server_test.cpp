// The program with a real sound server, a private PulseAudio started for each test: a server
// that hangs, one that never answers, and one that goes away and comes back cost at most the
// sound, never the game or its end.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "audio_capture.h"
#include "pty_terminal.h"
#include "pulse_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double tick = 1 / 18.2065;  // seconds
constexpr std::string_view prompt = "Kies een mogelijkheid";
constexpr std::string_view appName = "LETTERHUTSELS";

// A way for the player or the system to end the program, and the status it ends with.
struct Ending {
  std::string name;
  std::function<void(PtyTerminal&)> end;
  int status;
};

const std::vector<Ending> endings = {
    {"9 at the menu", [](PtyTerminal& t) { t.send("9"); }, 0},
    {"Ctrl-C", [](PtyTerminal& t) { t.send("\x03"); }, 128 + SIGINT},
    {"SIGTERM", [](PtyTerminal& t) { t.signal(SIGTERM); }, 128 + SIGTERM},
    {"SIGHUP", [](PtyTerminal& t) { t.signal(SIGHUP); }, 128 + SIGHUP},
};

std::vector<std::string> with(std::vector<std::string> environment, const std::string& driver) {
  environment.push_back("SDL_AUDIODRIVER=" + driver);
  return environment;
}

// What a recording holds of one error beep: the beep alone, at its pitch and for its two ticks.
void expectOneWholeBeep(const std::vector<HeardTone>& tones) {
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_NEAR(tones[0].hz, 200, 2);
  EXPECT_NEAR(tones[0].seconds, 2 * tick, 0.001);
}

// Ends the program and expects it gone within a second, with its status and the terminal whole.
void expectPromptEnd(PtyTerminal& terminal, const Ending& ending) {
  auto start = Clock::now();
  ending.end(terminal);
  std::optional<int> status = terminal.waitForExit(3s);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ASSERT_TRUE(status.has_value()) << "still running after 3 s";
  EXPECT_LT(seconds, 1.0);
  EXPECT_EQ(*status, ending.status) << terminal.errors();
  EXPECT_TRUE(terminal.modesRestored());
  EXPECT_FALSE(terminal.alternateScreen());
  EXPECT_TRUE(terminal.cursorVisible());
}

TEST(SoundServer, AStoppedServerHoldsUpNeitherTheGameNorItsEnd) {
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    PulseServer server;
    ASSERT_TRUE(server.running()) << server.log();
    PtyTerminal terminal({.environment = with(server.environment(), "pulse")});
    ASSERT_TRUE(terminal.waitForTextAt(20, 30, prompt)) << terminal.screen();
    ASSERT_TRUE(terminal.waitFor([&] { return server.hasClient(std::string(appName)); }))
        << "the game did not connect";
    server.stop();
    terminal.send("x");  // the error beep, to a server that takes nothing
    terminal.settle(300ms);
    expectPromptEnd(terminal, ending);
    server.proceed();
  }
}

// A socket that takes the connection and never says a word: through PulseAudio alone, and in
// SDL's own order of drivers, which tries PulseAudio first.
TEST(SoundServer, AServerThatNeverAnswersHoldsUpNeitherTheGameNorItsEnd) {
  char folder[] = "/tmp/letterhutsels-mute-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string path = std::string(folder) + "/native";
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 16), 0);

  for (std::string driver : {"pulse", ""}) {
    for (const Ending& ending : {endings[0], endings[1], endings[2]}) {
      SCOPED_TRACE("SDL_AUDIODRIVER=" + driver + ", " + ending.name);
      PtyTerminal terminal(
          {.environment = {"PULSE_SERVER=unix:" + path, "SDL_AUDIODRIVER=" + driver,
                           "HOME=" + std::string(folder)}});
      ASSERT_TRUE(terminal.waitForTextAt(20, 30, prompt)) << terminal.screen();
      terminal.send("x");
      terminal.settle(200ms);
      expectPromptEnd(terminal, ending);
    }
  }
  close(listener);
  std::filesystem::remove_all(folder);
}

TEST(SoundServer, AfterTheServerRestartsTheGameIsHeardAgain) {
  PulseServer server;
  ASSERT_TRUE(server.running()) << server.log();
  PtyTerminal terminal({.environment = with(server.environment(), "pulse")});
  ASSERT_TRUE(terminal.waitForTextAt(20, 30, prompt)) << terminal.screen();
  auto connected = [&] { return server.hasClient(std::string(appName)); };
  ASSERT_TRUE(terminal.waitFor(connected));

  server.restart();
  ASSERT_TRUE(server.running()) << server.log();
  terminal.send("x");  // a beep while the server is away costs only itself, and finds it back
  ASSERT_TRUE(terminal.waitFor(connected, 5s)) << "the game did not reconnect";
  // The new server's sink, asleep, may keep that beep's stream waiting for up to two seconds and
  // then play it late: once it has gone, what is recorded is the next beep alone.
  ASSERT_TRUE(terminal.waitFor([&] { return server.streamsEnded() == 1; }, 5s)) << server.log();
  ASSERT_TRUE(server.startRecording());
  terminal.send("x");
  terminal.settle(500ms);
  expectOneWholeBeep(tonesIn(server.takeRecording()));

  terminal.send("9");
  EXPECT_EQ(terminal.waitForExit(), 0) << terminal.errors();
}

// At the menu, silent: the game keeps its connection but has no stream, so that the server rests;
// a beep brings a stream, which leaves again soon after, and is heard whole.
TEST(SoundServer, SilenceLeavesTheServerAtRestAndTheNextBeepIsHeardWhole) {
  PulseServer server;
  ASSERT_TRUE(server.running()) << server.log();
  ASSERT_TRUE(server.startRecording());
  PtyTerminal terminal({.environment = with(server.environment(), "pulse")});
  ASSERT_TRUE(terminal.waitForTextAt(20, 30, prompt)) << terminal.screen();
  auto streaming = [&] { return server.hasStream(std::string(appName)); };
  ASSERT_TRUE(terminal.waitFor([&] { return server.hasClient(std::string(appName)); }))
      << "the game did not connect";
  EXPECT_TRUE(terminal.waitFor([&] { return !streaming(); }, 3s)) << "the stream stayed";
  terminal.send("x");
  EXPECT_TRUE(terminal.waitFor(streaming, 1s)) << "no stream came for the beep";
  EXPECT_TRUE(terminal.waitFor([&] { return !streaming(); }, 1s)) << "the stream stayed";
  terminal.settle(300ms);
  expectOneWholeBeep(tonesIn(server.takeRecording()));
  terminal.send("9");
  EXPECT_EQ(terminal.waitForExit(), 0) << terminal.errors();
}

}  // namespace
