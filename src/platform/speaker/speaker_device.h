#pragma once
// The speaker's timeline and the state its threads share, for the files that serve it to a sound
// system: SDL's audio drivers (speaker.cpp) and PulseAudio directly (pulse_stream.cpp).
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <span>
#include <vector>

#include "platform/speaker/speaker.h"
#include "platform/speaker/synth.h"

namespace speaker_timing {

inline constexpr int sampleRate = 48000;  // asked for exactly; SDL converts if the device differs
// Silent buffers rendered after the last tone before the device may rest: it has taken the tone's
// last samples by then, whatever it keeps queued.
inline constexpr int tailBuffers = 2;
inline constexpr std::int64_t never = std::numeric_limits<std::int64_t>::min() / 2;
inline constexpr std::int64_t forever = std::numeric_limits<std::int64_t>::max() / 2;

}  // namespace speaker_timing

// The timeline on a grid of samples counted from `epoch`, shared by the main thread, which places
// notes on it, the audio thread, which renders them at its `cursor`, and the keeper, which opens
// and closes the device.
struct Speaker::Device {
  using Duration = Clock::duration;

  Clock::time_point epoch = Clock::now();

  // Main thread.
  std::int64_t lastEnd = speaker_timing::never;

  // Shared, under `mutex`. Each thread that sleeps on it has its own condition to be woken by.
  std::mutex mutex;
  std::condition_variable wake;      // the audio thread: the timeline changed
  std::condition_variable call;      // the keeper: the device is lost, or close() asks it to go
  std::condition_variable released;  // close(): the keeper has let the sound system go
  std::vector<Note> timeline;        // in order; a note leaves once it has been rendered whole
  std::size_t seen = 0;              // the notes at the front that the device has looked at
  std::int64_t heldAt = speaker_timing::forever;   // where the clock stands still, while it does
  std::int64_t stopAt = speaker_timing::forever;   // where close ends the timeline
  std::int64_t windowEnd = speaker_timing::never;  // where the buffer last rendered ends
  bool running = false;  // a device renders the timeline and drops what it played
  // A device is opening, or rests after a silence until the next note: notes wait for it.
  bool deviceComing = true;
  bool resting = false;  // closed after a silence; the next note opens it again
  std::int64_t quietFrom = speaker_timing::never;  // where the last sound rendered ends
  std::int64_t openedAt = speaker_timing::never;   // when the device last opened
  bool lost = false;                               // the device stopped working
  bool releasing = false;  // the keeper closes the device: the callback must not sleep
  bool closing = false;    // close() asks the keeper to let the sound system go
  bool done = false;       // the keeper has let it go

  // Audio thread (one device's at a time, set up by the keeper before the device runs).
  std::atomic<SDL_AudioDeviceID> id = 0;
  std::vector<Note> window;  // what the next buffer renders
  std::int64_t cursor = speaker_timing::never;
  int quietBuffers = speaker_timing::tailBuffers;
  std::atomic<std::int64_t> rendered = speaker_timing::never;  // the cursor, for close() to watch

  Device() {
    timeline.reserve(128);
    window.reserve(128);
  }

  std::int64_t sampleOf(Clock::time_point t) const {
    return sampleAt(std::chrono::duration<double>(t - epoch).count(), speaker_timing::sampleRate);
  }
  Clock::time_point timeOf(std::int64_t sample) const {
    return epoch + std::chrono::duration_cast<Duration>(std::chrono::duration<double>(
                       static_cast<double>(sample) / speaker_timing::sampleRate));
  }
  // What of a note may sound now: nothing past where the clock stands or the timeline stops.
  Note audible(Note note) const {
    note.end = std::min({note.end, heldAt, stopAt});
    return note;
  }

  // The keeper waits in its sound system's own loop while a PulseAudio stream or connection is
  // under way: this wakes it there. Set and cleared by the keeper, called under `mutex`.
  std::function<void()> wakeKeeper;

  // Keeper.
  void keep();
  void serve();
  bool servePulse();  // false when no PulseAudio server answers
  void callKeeper();
  SDL_AudioDeviceID startDevice();
  void closeDevice(SDL_AudioDeviceID device);
  void retryLater(std::unique_lock<std::mutex>& lock, Duration& retry);
  bool awaitSilence(std::unique_lock<std::mutex>& lock);
  bool soundPending() const;

  // Audio thread, under `mutex`.
  void fill(float* out, std::int64_t count);
  // For a sound system that asks for samples ahead of time: renders the next `count` samples,
  // the device `lead` samples behind the clock, without waiting.
  void renderAhead(float* out, std::int64_t count, std::int64_t lead);
  void render(std::unique_lock<std::mutex>& lock, std::span<float> buffer);
  bool deviceLost();
  void awaitSound(std::unique_lock<std::mutex>& lock, std::int64_t count);
  void followClock(std::int64_t due, std::int64_t count);
  void startLateNotes();
  std::int64_t firstSound() const;
  std::int64_t nextSound() const;
  void dropUntil(std::int64_t sample);

  // Main thread.
  void postpone(std::int64_t by);
  void drain();
};
