#include "platform/speaker/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "console/backend.h"

namespace {

constexpr int rate = 48000;
constexpr double lead = 0.01;  // silence before the first tone

struct Tone {
  double hz;
  double ticks;
};

// Tones laid one after the other, as the console's timeline lays them, with silence around.
struct Timeline {
  std::vector<Note> notes;
  std::vector<float> samples;
  double ticks = 0;
};

Timeline render(const std::vector<Tone>& tones) {
  Timeline timeline;
  for (const Tone& tone : tones) {
    double start = lead + timeline.ticks / ticksPerSecond;
    timeline.ticks += tone.ticks;
    timeline.notes.push_back(
        {sampleAt(start, rate), sampleAt(lead + timeline.ticks / ticksPerSecond, rate), tone.hz});
  }
  timeline.samples.resize(
      static_cast<std::size_t>(timeline.notes.back().end + sampleAt(lead, rate)));
  renderNotes(timeline.notes, 0, timeline.samples, rate);
  return timeline;
}

// Where the wave changes sign between `from` and `to`, interpolated between the nonzero samples on
// either side (a sample can fall exactly on the crossing).
std::vector<double> zeroCrossings(const std::vector<float>& samples, std::int64_t from,
                                  std::int64_t to) {
  std::vector<double> crossings;
  std::int64_t before = -1;  // the last nonzero sample
  for (auto n = from; n < to; ++n) {
    float x = samples[n];
    if (x == 0) continue;
    if (before >= 0 && (samples[before] < 0) != (x < 0)) {
      float a = samples[before];
      crossings.push_back(before + (n - before) * a / (a - x));
    }
    before = n;
  }
  return crossings;
}

// A note starts at phase zero, a crossing itself; every further crossing is half a period on.
double measuredPitch(const std::vector<float>& samples, const Note& note) {
  std::vector<double> crossings = zeroCrossings(samples, note.start, note.end);
  if (crossings.empty()) return 0;
  return crossings.size() * rate / (2 * (crossings.back() - note.start));
}

double peak(const std::vector<float>& samples, std::int64_t from, std::int64_t to) {
  float most = 0;
  for (auto n = from; n < to; ++n) most = std::max(most, std::abs(samples[n]));
  return most;
}

const std::vector<Tone> errorBeep = {{200, 2}};
const std::vector<Tone> chime = {{300, 0.3}, {500, 0.3}, {300, 0.3}};
const std::vector<Tone> keyClick = {{100, 0.1}};

TEST(SynthTest, TonesSoundAtTheirPitchForTheirLength) {
  for (const auto& tones : {errorBeep, chime, keyClick}) {
    Timeline timeline = render(tones);
    SCOPED_TRACE(testing::Message() << tones.front().hz << " Hz, " << timeline.ticks << " ticks");
    const auto& s = timeline.samples;
    auto first = std::find_if(s.begin(), s.end(), [](float x) { return x != 0; }) - s.begin();
    auto last =
        std::find_if(s.rbegin(), s.rend(), [](float x) { return x != 0; }).base() - s.begin() - 1;
    EXPECT_NEAR(first, timeline.notes.front().start, 1);
    EXPECT_NEAR(last - first + 1, timeline.ticks / ticksPerSecond * rate, 2);
    for (std::size_t i = 0; i < tones.size(); ++i)
      EXPECT_NEAR(measuredPitch(s, timeline.notes[i]), tones[i].hz, tones[i].hz * 0.01) << i;
  }
}

TEST(SynthTest, NotesAtOrAboveTheAudibleLimitAreSilent) {
  // A player's signal: beeps with a 30000 Hz rest between them.
  Timeline signal = render({{1000, 1}, {30000, 1}, {1000, 1}});
  const Note& rest = signal.notes[1];
  EXPECT_EQ(peak(signal.samples, rest.start, rest.end), 0);
  EXPECT_NEAR(measuredPitch(signal.samples, signal.notes[0]), 1000, 10);
  EXPECT_NEAR(measuredPitch(signal.samples, signal.notes[2]), 1000, 10);

  struct Case {
    double hz;
    bool heard;
  };
  for (Case c : {Case{20000, false}, Case{32767, false}, Case{19000, true}}) {
    Timeline timeline = render({{c.hz, 1}});
    EXPECT_EQ(peak(timeline.samples, 0, timeline.samples.size()) > toneVolume, c.heard) << c.hz;
  }
}

TEST(SynthTest, NoteEdgesFadeWithinAMillisecondWithoutClicks) {
  constexpr std::int64_t millisecond = rate / 1000;
  for (const auto& tones : {errorBeep, chime, keyClick}) {
    Timeline timeline = render(tones);
    const auto& s = timeline.samples;
    // No step across an edge larger than a sine at the lowest pitch takes at full volume.
    double lowest = std::min_element(tones.begin(), tones.end(), [](Tone a, Tone b) {
                      return a.hz < b.hz;
                    })->hz;
    double smoothStep = toneVolume * 2 * std::numbers::pi * lowest / rate;
    for (const Note& note : timeline.notes) {
      SCOPED_TRACE(testing::Message() << note.hz << " Hz from sample " << note.start);
      for (std::int64_t edge : {note.start, note.end})
        EXPECT_LE(std::abs(s[edge] - s[edge - 1]), smoothStep);
      // The fades leave the note its full length at full level.
      EXPECT_GT(peak(s, note.start + millisecond + 1, note.start + 2 * millisecond),
                0.9 * toneVolume);
      EXPECT_GT(peak(s, note.end - 2 * millisecond, note.end - millisecond - 1), 0.9 * toneVolume);
    }
  }
}

// The level of `hz` in the steady middle of a note, through a Hann window.
double levelAt(const std::vector<float>& samples, std::int64_t from, std::int64_t to, double hz) {
  std::complex<double> sum;
  double length = static_cast<double>(to - from);
  for (auto n = from; n < to; ++n) {
    double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * (n - from) / length);
    sum += window * samples[n] * std::polar(1.0, -2 * std::numbers::pi * hz * n / rate);
  }
  return std::abs(sum);
}

TEST(SynthTest, SquareWaveHasItsOddHarmonicsAndNoAliases) {
  Timeline timeline = render({{700, 10}});
  std::int64_t from = timeline.notes[0].start + rate / 100, to = timeline.notes[0].end - rate / 100;
  double fundamental = levelAt(timeline.samples, from, to, 700);
  struct Case {
    double hz;
    double level;  // relative to the fundamental
  };
  // An unfiltered square at 48 kHz folds its 67th and 69th harmonics back to 1100 and 300 Hz.
  for (Case c :
       {Case{2100, 1.0 / 3}, Case{3500, 1.0 / 5}, Case{1400, 0}, Case{1100, 0}, Case{300, 0}}) {
    EXPECT_NEAR(levelAt(timeline.samples, from, to, c.hz) / fundamental, c.level, 1e-4) << c.hz;
  }
}

TEST(SynthTest, RenderingInPiecesGivesTheSameSamples) {
  Timeline timeline = render({{300, 0.3}, {500, 0.3}, {30000, 0.3}, {300, 2}});
  for (std::size_t piece : {512, 100}) {
    std::vector<float> pieced(timeline.samples.size());
    for (std::size_t at = 0; at < pieced.size(); at += piece) {
      std::span<float> out(pieced.data() + at, std::min(piece, pieced.size() - at));
      renderNotes(timeline.notes, static_cast<std::int64_t>(at), out, rate);
    }
    EXPECT_EQ(pieced, timeline.samples) << "pieces of " << piece;
  }
}

}  // namespace
