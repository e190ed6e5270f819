// The program's sound as a device gets it: SDL's disk driver writes what it would play into a
// file. And the program without a sound device: silent, and otherwise the same.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio_capture.h"
#include "pty_terminal.h"

namespace {

constexpr double tick = 1 / 18.2065;  // seconds
constexpr std::string_view prompt = "Kies een mogelijkheid";

TEST(Sound, AnInvalidKeyAtTheMenuPlaysTheErrorBeep) {
  AudioCapture capture;
  PtyTerminal terminal({.environment = capture.environment()});
  ASSERT_TRUE(terminal.waitForTextAt(20, 30, prompt)) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor([&] { return capture.deviceOpen(terminal.pid()); }))
      << "the device did not start";
  terminal.send("x");
  ASSERT_TRUE(terminal.waitFor([&] { return capture.holdsTones(1); })) << "no beep came";
  terminal.send("9");
  ASSERT_EQ(terminal.waitForExit(), 0);

  std::vector<HeardTone> tones = tonesIn(capture.samples());
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_NEAR(tones[0].hz, 200, 2);
  EXPECT_NEAR(tones[0].seconds, 2 * tick, 0.001);
}

// The menu after an invalid key, and how the program ends.
struct Outcome {
  std::vector<std::string> cells;
  std::optional<int> status;
  std::string errors;
};

Outcome menuAfterAnInvalidKey(const std::string& audioDriver) {
  PtyTerminal terminal({.environment = {"SDL_AUDIODRIVER=" + audioDriver}});
  EXPECT_TRUE(terminal.waitForTextAt(20, 30, prompt)) << terminal.screen();
  terminal.send("x");
  terminal.settle(300ms);
  Outcome outcome{terminal.cellTexts(), {}, {}};
  terminal.send("9");
  outcome.status = terminal.waitForExit();
  outcome.errors = terminal.errors();
  return outcome;
}

// A driver that does not exist, and the system's own choice (on a machine without a sound server,
// ALSA with no card, which complains on stderr).
TEST(Sound, WithoutASoundDeviceTheGameRunsSilentAndLooksTheSame) {
  Outcome silent = menuAfterAnInvalidKey("dummy");
  for (std::string driver : {"nosuchdriver", ""}) {
    SCOPED_TRACE("SDL_AUDIODRIVER=" + driver);
    Outcome outcome = menuAfterAnInvalidKey(driver);
    EXPECT_EQ(outcome.cells, silent.cells);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.errors, "");
  }
}

}  // namespace
