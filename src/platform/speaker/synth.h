#pragma once
// The speaker's waveform: notes rendered into samples, with no device and no clock, so that what a
// player hears can be measured.
#include <cstdint>
#include <span>

// A tone on the sample grid: it sounds from sample `start` up to, not including, sample `end`.
struct Note {
  std::int64_t start = 0;
  std::int64_t end = 0;
  double hz = 0;
};

// Peak level of a note: loud enough to hear, well clear of clipping.
inline constexpr float toneVolume = 0.25f;

// Nothing at or above this pitch is heard: such a note renders as silence.
inline constexpr double audibleLimit = 20000;

// The sample at which `seconds` falls.
std::int64_t sampleAt(double seconds, int sampleRate);

// Writes samples `first`, `first` + 1, … of the notes into `out`, silence where no note sounds. A
// note is a square wave made of its harmonics below the audible limit and below the Nyquist
// frequency (so nothing aliases), starting at phase zero and faded in and out over about a
// millisecond inside its own length (so its edges do not click). A note renders the same whether
// its samples are asked for at once or in pieces.
void renderNotes(std::span<const Note> notes, std::int64_t first, std::span<float> out,
                 int sampleRate);
