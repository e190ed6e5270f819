#include "platform/speaker/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double rampSeconds = 0.001;
// Enough odd harmonics for the lowest tone the console plays (37 Hz has 270 below 20 kHz).
constexpr int maxHarmonics = 300;

constexpr auto oddHarmonicWeights = [] {
  std::array<double, maxHarmonics> weights{};
  for (int m = 0; m < maxHarmonics; ++m) weights[m] = 1.0 / (2 * m + 1);
  return weights;
}();

// The odd harmonics of `hz` below the audible limit, and below the Nyquist frequency with room
// for the device's own filter.
int harmonicCount(double hz, int sampleRate) {
  double limit = std::min(audibleLimit, 0.45 * sampleRate);
  if (!(hz > 0 && hz < limit)) return 0;
  return std::min(maxHarmonics, static_cast<int>(std::ceil((limit / hz - 1) / 2)));
}

// Samples rendered side by side: their recurrences are independent, so a run of them in lock step
// keeps the processor's pipelines full where one sample's recurrence is a long chain.
constexpr int laneCount = 16;
using Lanes = std::array<double, laneCount>;

// The square wave's series 4/π Σ sin(kθ)/k over odd k, summed with the recurrence
// sin((k+2)θ) = 2cos(2θ) sin(kθ) − sin((k−2)θ), so that a sample costs one sine.
Lanes bandLimitedSquares(const Lanes& phases, int harmonics) {
  Lanes twiceCosDouble, previous, current, sum;
  for (int j = 0; j < laneCount; ++j) {
    double sine = std::sin(2 * std::numbers::pi * phases[j]);
    twiceCosDouble[j] = 2 - 4 * sine * sine;
    previous[j] = -sine;
    current[j] = sum[j] = sine;
  }
  for (int m = 1; m < harmonics; ++m) {
    double weight = oddHarmonicWeights[m];
    for (int j = 0; j < laneCount; ++j) {
      double next = twiceCosDouble[j] * current[j] - previous[j];
      previous[j] = current[j];
      current[j] = next;
      sum[j] += weight * next;
    }
  }
  for (double& s : sum) s *= 4 / std::numbers::pi;
  return sum;
}

// A raised-cosine fade over `ramp` samples at either edge of the note, full level in between.
double envelope(std::int64_t sinceStart, std::int64_t untilEnd, double ramp) {
  double edge = static_cast<double>(std::min(sinceStart, untilEnd)) + 0.5;
  if (edge >= ramp) return 1;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * edge / ramp);
}

void addNote(const Note& note, std::int64_t first, std::span<float> out, int sampleRate) {
  int harmonics = harmonicCount(note.hz, sampleRate);
  std::int64_t from = std::max(note.start, first);
  std::int64_t to = std::min(note.end, first + static_cast<std::int64_t>(out.size()));
  if (harmonics == 0 || from >= to) return;
  double ramp = std::min(rampSeconds * sampleRate, static_cast<double>(note.end - note.start) / 2);
  double cyclesPerSample = note.hz / sampleRate;
  for (std::int64_t run = from; run < to; run += laneCount) {
    Lanes phases{};
    for (int j = 0; j < laneCount; ++j) {
      // From the note's own start, so that the phase does not depend on how the samples are cut.
      double cycles = static_cast<double>(run + j - note.start) * cyclesPerSample;
      phases[j] = cycles - std::floor(cycles);
    }
    Lanes waves = bandLimitedSquares(phases, harmonics);
    for (std::int64_t n = run; n < std::min(to, run + laneCount); ++n) {
      double level = toneVolume * envelope(n - note.start, note.end - 1 - n, ramp);
      out[static_cast<std::size_t>(n - first)] += static_cast<float>(level * waves[n - run]);
    }
  }
}

}  // namespace

std::int64_t sampleAt(double seconds, int sampleRate) {
  return std::llround(seconds * sampleRate);
}

void renderNotes(std::span<const Note> notes, std::int64_t first, std::span<float> out,
                 int sampleRate) {
  std::fill(out.begin(), out.end(), 0.0f);
  for (const Note& note : notes) addNote(note, first, out, sampleRate);
}
