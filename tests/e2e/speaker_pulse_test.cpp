// The speaker straight to a real PulseAudio, a private server with a null sink whose monitor is
// recorded: the end of a round sounds whole over one stream, the stream leaves in the silence after
// it while the connection stays, and the next tone brings a stream again and sounds whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "pulse_server.h"
#include "tone_timeline.h"

namespace {

using namespace std::chrono_literals;
using Clock = Speaker::Clock;

// The speaker of this process talks to `server`, as the program does with PULSE_SERVER.
class SpeakerOnPulseAudio : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running()) << server.log();
    for (const std::string& variable : server.environment()) {
      auto equals = variable.find('=');
      setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    setenv("SDL_AUDIODRIVER", "pulse", 1);
    ASSERT_TRUE(server.startRecording());
  }

  bool within(Clock::duration limit, const std::function<bool()>& condition) {
    for (auto deadline = Clock::now() + limit; Clock::now() < deadline;
         std::this_thread::sleep_for(10ms))
      if (condition()) return true;
    return false;
  }

  PulseServer server;
};

TEST_F(SpeakerOnPulseAudio, SoundsWholeAndLeavesNoStreamInTheSilence) {
  Speaker speaker;
  speaker.open();
  ASSERT_TRUE(within(2s, [&] { return server.hasClient("LETTERHUTSELS"); }))
      << "the speaker did not connect";
  EXPECT_FALSE(server.hasStream("LETTERHUTSELS")) << "a stream with nothing to sound";
  Timeline timeline(speaker);
  std::vector<Tone> round = chime;
  round.insert(round.end(), fallingSweep.begin(), fallingSweep.end());
  timeline.lay(round);
  timeline.waitToEnd();
  EXPECT_TRUE(within(1s, [&] { return !server.hasStream("LETTERHUTSELS"); }))
      << "the stream stayed in the silence";
  EXPECT_TRUE(server.hasClient("LETTERHUTSELS")) << "the connection went with the stream";

  Timeline after(speaker);
  after.lay({{200, 2}});
  after.waitToEnd();
  speaker.close();
  std::vector<Tone> all = round;
  all.push_back({200, 2});
  expectTones(tonesIn(server.takeRecording()), all);
}

// Key clicks a tenth of a tick long, each laid as its key comes: some while the stream of the one
// before is ending (60 ms apart), some so fast that one stream takes many (14 to 33 ms apart).
TEST_F(SpeakerOnPulseAudio, ClicksAsFastAsKeysEachSoundWhole) {
  Speaker speaker;
  speaker.open();
  ASSERT_TRUE(within(2s, [&] { return server.hasClient("LETTERHUTSELS"); }));
  Timeline timeline(speaker);
  constexpr int clicks = 40;
  for (int i = 0; i < clicks; ++i) {
    timeline.lay({{1000, 0.1}});
    std::this_thread::sleep_for(std::chrono::milliseconds(i < clicks / 2 ? 60 : 14 + i * 7 % 20));
  }
  timeline.waitToEnd(300ms);
  speaker.close();
  expectTones(tonesIn(server.takeRecording()), std::vector<Tone>(clicks, {1000, 0.1}));
}

}  // namespace
