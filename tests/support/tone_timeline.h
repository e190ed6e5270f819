#pragma once
// Tones laid on the speaker as the console lays them, and what hearing them whole means: for the
// speaker's tests on SDL's disk driver and on a real PulseAudio.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <thread>
#include <vector>

#include "audio_capture.h"
#include "platform/speaker/speaker.h"

struct Tone {
  double hz;
  double ticks;
};

inline Speaker::Clock::duration ticks(double count) {
  return std::chrono::duration_cast<Speaker::Clock::duration>(
      std::chrono::duration<double>(count / ticksPerSecond));
}

// Lays tones on the speaker as the console does: each where the last one ends, or now if that
// has passed, with no more than the console's 32 waiting to sound.
class Timeline {
 public:
  using Clock = Speaker::Clock;

  explicit Timeline(Speaker& speaker) : speaker_(speaker) {}

  void lay(const std::vector<Tone>& tones) {
    for (const Tone& tone : tones) {
      while (ends_.size() >= 32) {
        std::this_thread::sleep_until(ends_.front());
        ends_.pop_front();
      }
      Clock::time_point start = std::max(Clock::now(), end_);
      speaker_.play(start, tone.hz, tone.ticks / ticksPerSecond);
      end_ = start + ticks(tone.ticks);
      ends_.push_back(end_);
    }
  }
  // Time for the device to play what was laid, and a little over.
  void waitToEnd(Clock::duration more = std::chrono::milliseconds(100)) {
    std::this_thread::sleep_until(end_ + more);
  }
  void shift(Clock::duration by) { end_ += by; }

 private:
  Speaker& speaker_;
  Clock::time_point end_ = Clock::now();
  std::deque<Clock::time_point> ends_;
};

// Each tone heard at its pitch and for its length, one after another.
inline void expectTones(const std::vector<HeardTone>& heard, const std::vector<Tone>& tones) {
  ASSERT_EQ(heard.size(), tones.size());
  for (std::size_t i = 0; i < tones.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "tone " << i << ", " << tones[i].hz << " Hz");
    EXPECT_NEAR(heard[i].hz, tones[i].hz, std::max(2.0, tones[i].hz * 0.015));
    EXPECT_NEAR(heard[i].seconds, tones[i].ticks / ticksPerSecond, 0.0005);
  }
}

inline const std::vector<Tone> chime = {{300, 0.3}, {500, 0.3}, {300, 0.3}};
inline const std::vector<Tone> fallingSweep = [] {
  std::vector<Tone> tones;
  for (int hz = 500; hz >= 50; hz -= 10) tones.push_back({static_cast<double>(hz), 1});
  return tones;
}();
