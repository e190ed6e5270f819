// The window with a real sound server, a private PulseAudio started for each case: however the
// window is left, with a tone still sounding or a server that hangs, the program ends within a
// second.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "audio_capture.h"
#include "game_places.h"
#include "pulse_server.h"
#include "window_program.h"

namespace {

using Clock = std::chrono::steady_clock;

const VirtualDisplay& display() {
  static const VirtualDisplay xvfb;
  return xvfb;
}

// A way for the player to leave the window, and the status it ends with.
struct WindowEnding {
  std::string name;
  std::function<void(WindowProgram&)> end;
  int status;
};

const std::vector<WindowEnding> endings = {
    {"9 at the menu", [](WindowProgram& p) { p.pressKeyNow("9"); }, 0},
    {"Ctrl-C", [](WindowProgram& p) { p.pressKeys("ctrl+c"); }, 130},
    {"closing the window", [](WindowProgram& p) { p.closeWindow(); }, 0},
};

std::vector<std::string> withPulse(const PulseServer& server) {
  std::vector<std::string> environment = server.environment();
  environment.push_back("SDL_AUDIODRIVER=pulse");
  return environment;
}

// Started on `server`, at the menu with its stream playing there and the keyboard given to it.
bool atTheMenu(WindowProgram& program, const PulseServer& server) {
  if (!program.waitForWindow() || !program.waitForTextAt(20, 30, menuPrompt)) return false;
  auto deadline = Clock::now() + 5s;
  while (!server.hasClient("LETTERHUTSELS")) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  program.pressKeys("shift");  // gives it the keyboard, for the keys pressed at once later
  return true;
}

void expectPromptEnd(WindowProgram& program, const WindowEnding& ending) {
  auto start = Clock::now();
  ending.end(program);
  std::optional<int> status = program.waitForExit(3s);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ASSERT_TRUE(status.has_value()) << "still running after 3 s";
  EXPECT_LT(seconds, 1.0);
  EXPECT_EQ(*status, ending.status) << program.errors();
}

// The error beep still sounding as the window is left, a few times over: its end came too late
// for the close only now and then.
TEST(WindowSound, LeavingWhileAToneSoundsEndsWithinASecond) {
  ASSERT_FALSE(display().name().empty()) << "Xvfb did not start";
  PulseServer server;
  ASSERT_TRUE(server.running()) << server.log();
  for (int attempt = 0; attempt < 3; ++attempt)
    for (const WindowEnding& ending : endings) {
      SCOPED_TRACE(ending.name + ", attempt " + std::to_string(attempt));
      WindowProgram program(display(), {.environment = withPulse(server)});
      ASSERT_TRUE(atTheMenu(program, server)) << program.lastScreenText();
      program.pressKeyNow("x");
      expectPromptEnd(program, ending);
    }
}

TEST(WindowSound, AStoppedServerHoldsUpNeitherTheGameNorItsEnd) {
  ASSERT_FALSE(display().name().empty()) << "Xvfb did not start";
  for (const WindowEnding& ending : endings) {
    SCOPED_TRACE(ending.name);
    PulseServer server;
    ASSERT_TRUE(server.running()) << server.log();
    WindowProgram program(display(), {.environment = withPulse(server)});
    ASSERT_TRUE(atTheMenu(program, server)) << program.lastScreenText();
    server.stop();
    program.pressKeyNow("x");  // the error beep, to a server that takes nothing
    std::this_thread::sleep_for(300ms);
    expectPromptEnd(program, ending);
    server.proceed();
  }
}

// Every note whole: the first chime of a game started as soon as the menu stands, while the
// device may still be opening, and the clicks of keys pressed fast into the answer field, each a
// tenth of a tick, however soon the next key follows. Recorded from the start: a recorder keeps
// the null sink at its low latency throughout.
TEST(WindowSound, TheFirstChimeAndFastKeyClicksSoundWhole) {
  ASSERT_FALSE(display().name().empty()) << "Xvfb did not start";
  PulseServer server;
  ASSERT_TRUE(server.running()) << server.log();
  ASSERT_TRUE(server.startRecording());
  WindowProgram program(display(), {.environment = withPulse(server)});
  ASSERT_TRUE(program.waitForTextAt(20, 30, menuPrompt)) << program.lastScreenText();
  program.pressKeys("1 2");
  ASSERT_TRUE(program.waitForTextAt(23, 68, "30")) << program.lastScreenText();
  program.pressKeyNow("1");
  ASSERT_TRUE(program.waitForTextAt(21, 21, "Woord:")) << program.lastScreenText();
  std::this_thread::sleep_for(300ms);  // the player's beep
  constexpr std::size_t keys = 48;
  for (std::size_t i = 0; i < keys; ++i) {
    program.pressKeyNow(i % 2 ? "BackSpace" : "A");
    std::this_thread::sleep_for(std::chrono::milliseconds(14 + i * 7 % 20));
  }
  std::this_thread::sleep_for(300ms);
  std::vector<HeardTone> tones = tonesIn(server.takeRecording());
  ASSERT_GE(tones.size(), keys + 4);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(tones[i].hz, i == 1 ? 500 : 300, 8) << "chime tone " << i;
    EXPECT_NEAR(tones[i].seconds, 0.3 / 18.2065, 0.0005) << "chime tone " << i;
  }
  for (std::size_t i = tones.size() - keys; i < tones.size(); ++i)
    EXPECT_NEAR(tones[i].seconds, 0.1 / 18.2065, 0.0005) << "click " << i;
  EXPECT_GT(tones[tones.size() - keys - 1].seconds, 0.5 / 18.2065) << "the player's beep";
  program.closeWindow();
  program.waitForExit();
}

}  // namespace
