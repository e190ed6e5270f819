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
constexpr std::int64_t forever = std::numeric_limits<std::int64_t>::max() / 2;

bool overlaps(const Note& note, std::int64_t from, std::int64_t to) {
  return note.start < to && note.end > from;
}

void ignoreLog(void*, int, SDL_LogPriority, const char*) {}

}  // namespace

// The timeline on a grid of samples counted from `epoch`, shared by the main thread, which places
// notes on it, and the audio thread, which renders them at its `cursor`.
struct Speaker::Device {
  Clock::time_point epoch = Clock::now();

  // Main thread.
  std::thread opener;
  SDL_AudioDeviceID id = 0;  // set by the opener, read once it has been joined
  std::int64_t lastEnd = never;

  // Shared, under `mutex`.
  std::mutex mutex;
  std::vector<Note> timeline;      // in order; a note leaves once it has been rendered whole
  std::size_t seen = 0;            // the notes at the front that a running device has looked at
  std::int64_t heldAt = forever;   // where the clock stands still, while it does
  std::int64_t stopAt = forever;   // where close ends the timeline
  bool running = false;            // a device renders the timeline
  std::int64_t windowEnd = never;  // where the buffer last rendered ends

  // Audio thread.
  std::vector<Note> window;  // what the next buffer renders
  std::int64_t cursor = never;
  std::atomic<std::int64_t> rendered = never;  // the cursor, for close() to watch

  Device() {
    timeline.reserve(128);
    window.reserve(128);
  }

  std::int64_t sampleOf(Clock::time_point t) const {
    return sampleAt(std::chrono::duration<double>(t - epoch).count(), sampleRate);
  }
  // What of a note may sound now: nothing past where the clock stands or the timeline stops.
  Note audible(Note note) const {
    note.end = std::min({note.end, heldAt, stopAt});
    return note;
  }

  void openDevice();
  SDL_AudioDeviceID startDevice();
  void fill(float* out, std::int64_t count);
  void followClock(std::int64_t due, std::int64_t count);
  void startLateNotes();
  void dropUntil(std::int64_t sample);
  void postpone(std::int64_t by);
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

// The audio thread: renders the next `count` samples of the timeline.
void Speaker::Device::fill(float* out, std::int64_t count) {
  std::int64_t due = sampleOf(Clock::now()) - latencySamples;
  {
    std::lock_guard lock(mutex);
    running = true;
    followClock(due, count);
    startLateNotes();
    window.clear();
    for (const Note& note : timeline)
      if (Note part = audible(note); overlaps(part, cursor, cursor + count)) window.push_back(part);
    windowEnd = cursor + count;
    dropUntil(std::min(windowEnd, heldAt));
  }
  renderNotes(window, cursor, {out, static_cast<std::size_t>(count)}, sampleRate);
  cursor += count;
  rendered = cursor;
}

// The device's clock drifts from the steady clock; while nothing sounds, follow the steady clock
// again, so that the latency stays the same and tones keep their places on it.
void Speaker::Device::followClock(std::int64_t due, std::int64_t count) {
  std::int64_t from = std::min(cursor, due), to = std::max(cursor, due) + count;
  if (cursor == never || std::none_of(timeline.begin(), timeline.end(), [&](const Note& n) {
        return overlaps(audible(n), from, to);
      }))
    cursor = due;
}

// A tone whose start has passed (it came before the device ran) starts at once and keeps its end,
// so that the tones after it stay where the timeline puts them; a remnant too short to be heard
// as the tone is dropped. While the clock stands still nothing has passed.
void Speaker::Device::startLateNotes() {
  if (heldAt != forever) return;
  for (auto note = timeline.begin() + static_cast<std::ptrdiff_t>(seen); note != timeline.end();
       ++note) {
    if (note->start >= cursor) continue;
    note->start = cursor;
    if (note->end - note->start < shortestRemnant) note->end = note->start;
  }
  seen = timeline.size();
}

// Notes that end by `sample` have sounded, or can no longer sound.
void Speaker::Device::dropUntil(std::int64_t sample) {
  auto played =
      std::find_if(timeline.begin(), timeline.end(), [&](const Note& n) { return n.end > sample; });
  auto count = static_cast<std::size_t>(played - timeline.begin());
  timeline.erase(timeline.begin(), played);
  seen -= std::min(seen, count);
}

// Moves what lies past `heldAt` `by` samples later; a note that straddles it is cut in two, and a
// rest too short to be heard as the tone is dropped.
void Speaker::Device::postpone(std::int64_t by) {
  std::vector<Note> moved;
  moved.reserve(timeline.size() + 1);
  std::size_t movedSeen = 0;
  for (std::size_t i = 0; i < timeline.size(); ++i) {
    const Note& note = timeline[i];
    std::size_t before = moved.size();
    if (note.start < heldAt) moved.push_back({note.start, std::min(note.end, heldAt), note.hz});
    Note rest{std::max(note.start, heldAt) + by, note.end + by, note.hz};
    if (note.end > heldAt && (note.start >= heldAt || rest.end - rest.start >= shortestRemnant))
      moved.push_back(rest);
    if (i < seen) movedSeen += moved.size() - before;
  }
  timeline = std::move(moved);
  seen = movedSeen;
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
  // Without a device nothing renders the notes: they go once their time has passed.
  if (!device.running) device.dropUntil(std::min(device.sampleOf(Clock::now()), device.heldAt));
  device.timeline.push_back(note);
}

void Speaker::hold() {
  Device& device = *device_;
  std::lock_guard lock(device.mutex);
  // A device that runs ahead of the clock has already rendered a little past now.
  if (device.heldAt == forever)
    device.heldAt = std::max(device.sampleOf(Clock::now()), device.windowEnd);
}

void Speaker::resume(Clock::duration stood) {
  Device& device = *device_;
  std::lock_guard lock(device.mutex);
  if (device.heldAt == forever) return;
  std::int64_t by = sampleAt(std::chrono::duration<double>(stood).count(), sampleRate);
  device.postpone(by);
  if (device.lastEnd > device.heldAt) device.lastEnd += by;
  device.heldAt = forever;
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
