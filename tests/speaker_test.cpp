// The real speaker on SDL's disk driver, which writes what a device would play into a file: the
// notes it is given come out whole, at their pitch and length, however many wait at once and
// however long the clock stands still between them.
#include "platform/speaker/speaker.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "audio_capture.h"
#include "tone_timeline.h"

namespace {

using Clock = Speaker::Clock;
using namespace std::chrono_literals;

class SpeakerTest : public testing::Test {
 protected:
  void SetUp() override {
    capture.useInThisProcess();
    speaker.open();
    ASSERT_TRUE(capture.waitForDevice()) << "no SDL disk audio device";
  }

  std::vector<HeardTone> heard() {
    speaker.close();
    return tonesIn(capture.samples());
  }

  AudioCapture capture;
  Speaker speaker;
  Timeline timeline{speaker};
};

// The end of a round nobody guessed: the chime of the word standing whole, then the sweep, 49
// tones of which the console places 32 at once, nearly two seconds ahead.
TEST_F(SpeakerTest, TheEndOfAnUnguessedRoundSoundsWhole) {
  std::vector<Tone> tones = chime;
  tones.insert(tones.end(), fallingSweep.begin(), fallingSweep.end());
  timeline.lay(tones);
  timeline.waitToEnd();
  expectTones(heard(), tones);
}

// Held in the middle of the second tone for a fifth of a second: that tone stops there and its
// rest sounds on resume, and the tones after it come whole.
TEST_F(SpeakerTest, HoldingInTheMiddleOfABurstPostponesItsRest) {
  const std::vector<Tone> burst = {{300, 2}, {400, 2}, {500, 2}, {600, 2}, {700, 2}};
  Clock::time_point start = Clock::now();
  timeline.lay(burst);
  std::this_thread::sleep_until(start + ticks(3));
  speaker.hold();
  Clock::time_point heldAt = Clock::now();
  // What the device has taken by then, its last buffers of the cut tone and a silent tail.
  std::this_thread::sleep_for(60ms);
  long takenSoon = capture.bytes();
  std::this_thread::sleep_for(140ms);
  long takenAtResume = capture.bytes();
  Clock::duration stood = Clock::now() - heldAt;
  speaker.resume(stood);
  timeline.shift(stood);
  timeline.waitToEnd();
  std::vector<HeardTone> tones = heard();

  ASSERT_EQ(tones.size(), 6u);
  EXPECT_NEAR(tones[1].hz, 400, 6);
  EXPECT_NEAR(tones[2].hz, 400, 6);
  EXPECT_NEAR(tones[1].seconds + tones[2].seconds, 2 / ticksPerSecond, 0.001)
      << "the two parts of the tone held in its middle make it whole";
  EXPECT_NEAR(tones[1].seconds, 1 / ticksPerSecond, 0.015) << "held about halfway";
  EXPECT_EQ(takenAtResume, takenSoon) << "nothing sounds while the clock stands still";
  tones.erase(tones.begin() + 1, tones.begin() + 3);
  expectTones(tones, {{300, 2}, {500, 2}, {600, 2}, {700, 2}});
}

// A game held up between reading the clock and laying its tones, on a busy machine: by then the
// device has rendered the silence past where the first should start. It sounds whole from there,
// a little late, and the tones laid after it follow it whole.
TEST_F(SpeakerTest, TonesLaidLateSoundWholeAfterWhatWasRenderedAlready) {
  Clock::time_point start = Clock::now();
  timeline.lay({{200, 2}});
  Clock::time_point read = start + ticks(2) + 10ms;  // when the game read the clock
  std::this_thread::sleep_until(read + 200ms);
  const std::vector<Tone> late = {{1000, 0.1}, {300, 0.3}, {500, 0.3}, {300, 0.3}};
  for (const Tone& tone : late) {
    speaker.play(read, tone.hz, tone.ticks / ticksPerSecond);
    read += ticks(tone.ticks);
  }
  ASSERT_TRUE(capture.waitForTones(5)) << tonesIn(capture.samples()).size() << " tones came";
  std::vector<Tone> all = {{200, 2}};
  all.insert(all.end(), late.begin(), late.end());
  expectTones(heard(), all);
}

// A tone after a short silence sounds at once, even where the device wakes for it only after its
// start has passed, as a busy machine wakes it late: here the tone is laid that late. The device
// must not first play out the silence it slept through.
TEST_F(SpeakerTest, AToneAfterASilenceSoundsAtOnceThoughTheDeviceWakesLate) {
  timeline.lay({{200, 2}});
  timeline.waitToEnd(300ms);
  speaker.play(Clock::now() - 20ms, 400, 2 / ticksPerSecond);
  ASSERT_TRUE(capture.waitForTones(2)) << tonesIn(capture.samples()).size() << " tones came";
  std::vector<HeardTone> tones = heard();

  ASSERT_EQ(tones.size(), 2u);
  double silence = tones[1].startSeconds - tones[0].startSeconds - tones[0].seconds;
  EXPECT_LT(silence, 0.1) << "the device played the silence it slept through";
  expectTones(tones, {{200, 2}, {400, 2}});
}

// After a second of silence the device closes, so that the sound system rests; the next tone
// opens it again and sounds whole, and so do tones laid as it closes once more: the moment its
// file is seen closed, while the speaker may still be letting it go.
TEST_F(SpeakerTest, RestsAfterASilenceAndWakesForTheNextTone) {
  Clock::time_point laid = Clock::now();
  timeline.lay({{200, 2}});
  EXPECT_TRUE(capture.waitForNoDevice()) << "the device stayed open through the silence";
  EXPECT_GE(Clock::now() - laid, ticks(2) + 1s) << "the device closed before a second of silence";
  timeline.lay({{300, 0.3}, {500, 0.3}});
  EXPECT_TRUE(capture.waitForDevice()) << "the device did not open again";
  EXPECT_TRUE(capture.waitForNoDevice()) << "the device stayed open through the silence";
  timeline.lay(chime);
  EXPECT_TRUE(capture.waitForTones(6)) << tonesIn(capture.samples()).size() << " tones came";
  expectTones(heard(), {{200, 2}, {300, 0.3}, {500, 0.3}, {300, 0.3}, {500, 0.3}, {300, 0.3}});
}

// Notes laid at once, while a slow device is still opening, wait for it and sound whole.
TEST(SpeakerOpening, NotesLaidAsItOpensSoundWhole) {
  AudioCapture capture(150ms);
  capture.useInThisProcess();
  Speaker speaker;
  speaker.open();
  Timeline timeline(speaker);
  timeline.lay(chime);
  timeline.waitToEnd(400ms);  // the chime as late as the device
  speaker.close();
  expectTones(tonesIn(capture.samples()), chime);
}

// Under a limit on address space, with no room left for a thread's stack, or room for the threads
// but not for what the sound system maps: the speaker is silent and the program goes on. The
// speaker runs in a process of its own that stops when it has played until this one has looked.
TEST(SpeakerUnderAMemoryLimit, IsSilentAndTheProgramGoesOn) {
  for (rlim_t room : {rlim_t{64} << 10, rlim_t{64} << 20}) {
    SCOPED_TRACE(testing::Message() << "room for " << (room >> 10) << " kB more");
    AudioCapture capture;
    std::vector<std::string> words{LH_SPEAKER_UNDER_LIMIT, std::to_string(room)};
    std::vector<std::string> environment = capture.environment();
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    std::vector<char*> argv, envp;
    for (std::string& word : words) argv.push_back(word.data());
    for (std::string& entry : environment) envp.push_back(entry.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    int link[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, link[1], 3);
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(link[1]);  // so that the wait below ends if the child does
    ASSERT_EQ(spawned, 0);

    char step = 0;
    bool played = recv(link[0], &step, 1, 0) == 1;
    bool deviceOpened = played && capture.deviceOpen(child);
    send(link[0], &step, 1, MSG_NOSIGNAL);  // a child that has ended already takes nothing
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(link[0]);
    EXPECT_TRUE(played) << "the child ended early";
    EXPECT_FALSE(deviceOpened) << "a sound device opened";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  }
}

}  // namespace
