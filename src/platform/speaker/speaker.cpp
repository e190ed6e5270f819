#include "platform/speaker/speaker.h"

#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/speaker/synth.h"

namespace {

constexpr int sampleRate = 48000;  // asked for exactly; SDL converts if the device differs
// About 11 ms per callback: fewer wake-ups cost less than the latency they add.
constexpr int bufferSamples = 512;
// The device plays the timeline this far behind it: each callback renders a buffer that ends a
// little before now, so that a tone played now is still ahead of every sample rendered.
constexpr std::int64_t latencySamples = bufferSamples + bufferSamples / 4;
constexpr std::int64_t shortestRemnant = sampleRate / 500;  // 2 ms: its fades, nothing more
constexpr auto drainLimit = std::chrono::milliseconds(100);
constexpr std::int64_t never = std::numeric_limits<std::int64_t>::min() / 2;

bool overlaps(const Note& note, std::int64_t from, std::int64_t to) {
  return note.start < to && note.end > from;
}

void ignoreLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

// The timeline on a grid of samples counted from `epoch`. The main thread hands notes over
// through `inbox`; the audio thread keeps its own `notes` and renders them at `cursor`.
struct Speaker::Device {
  Clock::time_point epoch = Clock::now();

  // Main thread.
  std::thread opener;
  SDL_AudioDeviceID id = 0;  // set by the opener, read once it has been joined
  std::int64_t lastEnd = never;

  // Shared, under `mutex`.
  std::mutex mutex;
  std::vector<Note> inbox;
  std::int64_t stopAt = std::numeric_limits<std::int64_t>::max();

  // Audio thread.
  std::vector<Note> notes;
  std::int64_t cursor = never;
  std::atomic<std::int64_t> rendered = never;  // the cursor, for close() to watch

  Device() {
    inbox.reserve(64);
    notes.reserve(128);
  }

  std::int64_t sampleOf(Clock::time_point t) const {
    return sampleAt(std::chrono::duration<double>(t - epoch).count(), sampleRate);
  }

  void openDevice();
  SDL_AudioDeviceID startDevice();
  void fill(float* out, std::int64_t count);
  void takeInbox();
  void drain();
};

// Runs on a thread of its own, so that a slow sound system never holds up the first screen.
void Speaker::Device::openDevice() {
  // Signals belong to the main thread: SDL's audio thread and any the sound server's library
  // starts are created from here and inherit this mask.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);

  SDL_LogSetOutputFunction(ignoreLog, nullptr);
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "LETTERHUTSELS");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    id = startDevice();
    if (id == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  SDL_TLSCleanup();  // SDL keeps this thread's last error until told to let it go
}

SDL_AudioDeviceID Speaker::Device::startDevice() {
  SDL_AudioSpec wanted{};
  wanted.freq = sampleRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;
  wanted.samples = bufferSamples;
  wanted.userdata = this;
  wanted.callback = [](void* device, Uint8* stream, int bytes) {
    static_cast<Device*>(device)->fill(reinterpret_cast<float*>(stream),
                                       bytes / static_cast<int>(sizeof(float)));
  };
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device != 0) SDL_PauseAudioDevice(device, 0);
  return device;
}

void Speaker::Device::takeInbox() {
  std::lock_guard lock(mutex);
  notes.insert(notes.end(), inbox.begin(), inbox.end());
  inbox.clear();
  for (Note& note : notes) note.end = std::min(note.end, stopAt);
}

// The audio thread: renders the next `count` samples of the timeline.
void Speaker::Device::fill(float* out, std::int64_t count) {
  std::int64_t due = sampleOf(Clock::now()) - latencySamples;
  std::size_t arrived = notes.size();
  takeInbox();
  // The device's clock drifts from the steady clock; while nothing sounds, follow the steady
  // clock again, so that the latency stays the same and tones keep their places on it.
  std::int64_t from = std::min(cursor, due), to = std::max(cursor, due) + count;
  if (cursor == never || std::none_of(notes.begin(), notes.end(),
                                      [&](const Note& n) { return overlaps(n, from, to); }))
    cursor = due;
  // A tone whose start has passed (it came before the device ran) starts at once and keeps its
  // end, so that the tones after it stay where the timeline puts them; a remnant too short to be
  // heard as the tone is dropped.
  for (auto note = notes.begin() + static_cast<std::ptrdiff_t>(arrived); note != notes.end();
       ++note) {
    if (note->start >= cursor) continue;
    note->start = cursor;
    if (note->end - note->start < shortestRemnant) note->end = note->start;
  }

  renderNotes(notes, cursor, {out, static_cast<std::size_t>(count)}, sampleRate);
  cursor += count;
  std::erase_if(notes, [&](const Note& n) { return n.end <= cursor; });
  rendered = cursor;
}

// Lets the device play what the timeline holds up to now, and a little silence after it, so that
// the last tone is not cut off; a tone still to come is ended now, with its fade.
void Speaker::Device::drain() {
  std::int64_t now = sampleOf(Clock::now());
  {
    std::lock_guard lock(mutex);
    stopAt = now;
  }
  if (rendered == never) return;
  std::int64_t target = std::min(lastEnd, now) + bufferSamples;
  auto deadline = Clock::now() + drainLimit;
  while (rendered < target && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Speaker::Speaker() : device_(std::make_unique<Device>()) {}

Speaker::~Speaker() {
  close();
}

void Speaker::open() {
  if (device_->opener.joinable() || device_->id != 0) return;
  device_->opener = std::thread([device = device_.get()] { device->openDevice(); });
}

void Speaker::play(Clock::time_point start, double hz, double seconds) {
  Device& device = *device_;
  double from = std::chrono::duration<double>(start - device.epoch).count();
  Note note{sampleAt(from, sampleRate), sampleAt(from + seconds, sampleRate), hz};
  // A tone that follows the last one on the timeline follows it on the grid too, whatever the
  // rounding of the clock's nanoseconds.
  if (std::llabs(note.start - device.lastEnd) <= 1) note.start = device.lastEnd;
  device.lastEnd = note.end;
  std::lock_guard lock(device.mutex);
  // Without a running device nothing takes the notes: keep only those that may still sound.
  std::erase_if(device.inbox, [&](const Note& n) { return n.end < note.start - sampleRate; });
  device.inbox.push_back(note);
}

void Speaker::close() {
  Device& device = *device_;
  if (device.opener.joinable()) device.opener.join();
  if (device.id == 0) return;
  device.drain();
  SDL_CloseAudioDevice(device.id);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = std::make_unique<Device>();  // ready to be opened again
}
