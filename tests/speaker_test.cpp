// The real speaker on SDL's disk driver, which writes what a device would play into a file: the
// notes it is given come out whole, at their pitch and length, however many wait at once and
// however long the clock stands still between them.
#include "platform/speaker/speaker.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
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
  std::this_thread::sleep_for(200ms);
  std::vector<Tone> all = {{200, 2}};
  all.insert(all.end(), late.begin(), late.end());
  expectTones(heard(), all);
}

// After a second of silence the device closes, so that the sound system rests; the next tone
// opens it again and sounds whole, and so does one laid while the device closes.
TEST_F(SpeakerTest, RestsAfterASilenceAndWakesForTheNextTone) {
  timeline.lay({{200, 2}});
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(capture.deviceOpen()) << "the device stayed open through the silence";
  timeline.lay({{300, 0.3}, {500, 0.3}});
  EXPECT_TRUE(capture.waitForDevice(100ms)) << "the device did not open again";
  std::this_thread::sleep_until(Clock::now() + 1s + 10ms);  // the moment it closes again
  timeline.lay(chime);
  timeline.waitToEnd();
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
// speaker runs in a child process that stops at each step until this one has looked.
TEST(SpeakerUnderAMemoryLimit, IsSilentAndTheProgramGoesOn) {
  for (rlim_t room : {rlim_t{64} << 10, rlim_t{64} << 20}) {
    SCOPED_TRACE(testing::Message() << "room for " << (room >> 10) << " kB more");
    AudioCapture capture;
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    pid_t child = fork();
    if (child == 0) {
      try {
        capture.useInThisProcess();
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlim_t size = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
        rlimit limit{size + room, size + room};
        setrlimit(RLIMIT_AS, &limit);
        char step = 0;
        Speaker speaker;
        speaker.open();
        speaker.play(Clock::now(), 440, 0.05);
        std::this_thread::sleep_for(300ms);
        if (write(toParent[1], &step, 1) != 1 || read(toChild[0], &step, 1) != 1) _exit(2);
        speaker.close();
        _exit(0);
      } catch (...) {
        _exit(3);  // never back into the test runner, in a copy of it
      }
    }
    close(toParent[1]);  // so that the read ends if the child does
    close(toChild[0]);
    char step = 0;
    EXPECT_EQ(read(toParent[0], &step, 1), 1) << "the child ended early";
    EXPECT_FALSE(capture.deviceOpen(child)) << "a sound device opened";
    EXPECT_EQ(write(toChild[1], &step, 1), 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
    close(toParent[0]);
    close(toChild[1]);
  }
}

}  // namespace
