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

#include "pty_terminal.h"

namespace {

constexpr double sampleRate = 48000;  // what the speaker asks of the device
constexpr double tick = 1 / 18.2065;  // seconds
constexpr std::string_view prompt = "Kies een mogelijkheid";

struct Capture {
  std::string path = "/tmp/letterhutsels-sound-XXXXXX";
  Capture() { ::close(mkstemp(path.data())); }
  ~Capture() { unlink(path.c_str()); }
  std::vector<std::string> environment() const {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + path};
  }
  bool started() const {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && status.st_size > 0;
  }
  std::vector<float> samples() const {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(file)), {});
    std::vector<float> out(raw.size() / sizeof(float));
    std::copy_n(raw.data(), out.size() * sizeof(float), reinterpret_cast<char*>(out.data()));
    return out;
  }
};

struct Heard {
  double seconds;
  double hz;
};

// The tones in a capture: runs of sound between stretches of silence of a millisecond or more,
// their length from their samples and their pitch from the spacing of their zero crossings.
std::vector<Heard> tonesIn(const std::vector<float>& samples) {
  constexpr std::size_t gap = 48;
  std::vector<Heard> tones;
  std::size_t n = 0;
  while (n < samples.size()) {
    if (samples[n] == 0) {
      ++n;
      continue;
    }
    std::size_t first = n, last = n;
    std::vector<std::size_t> crossings;
    for (; n < samples.size() && n - last <= gap; ++n) {
      if (samples[n] == 0) continue;
      if ((samples[n] < 0) != (samples[last] < 0)) crossings.push_back(n);
      last = n;
    }
    double hz = crossings.size() < 2
                    ? 0
                    : (crossings.size() - 1) * sampleRate /
                          (2.0 * static_cast<double>(crossings.back() - crossings.front()));
    tones.push_back({static_cast<double>(last - first + 1) / sampleRate, hz});
  }
  return tones;
}

TEST(Sound, AnInvalidKeyAtTheMenuPlaysTheErrorBeep) {
  Capture capture;
  PtyTerminal terminal({.environment = capture.environment()});
  ASSERT_TRUE(terminal.waitForTextAt(20, 30, prompt)) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor([&] { return capture.started(); })) << "the device did not start";
  terminal.send("x");
  terminal.settle(300ms);
  terminal.send("9");
  ASSERT_EQ(terminal.waitForExit(), 0);

  std::vector<Heard> tones = tonesIn(capture.samples());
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
