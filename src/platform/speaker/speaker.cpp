// The speaker keeps the sound system at arm's length: every SDL and libpulse call runs on a keeper
// thread of its own, so that a sound server that hangs or dies can hold up neither the game nor its
// exit; the main thread only places notes on a shared timeline and waits a bounded time for the
// keeper when it closes. The audio thread renders the timeline and sleeps inside its callback while
// nothing is to sound, so that silence costs no work and no wakeups; after a second of silence the
// keeper closes the device, so that the sound server rests too, and opens it again for the next
// note.
#include "platform/speaker/speaker.h"
#include "platform/speaker/sound_libraries.h"
#include "platform/speaker/speaker_device.h"

#include <SDL.h>
#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/speaker/synth.h"

using namespace speaker_timing;

namespace {

// About 11 ms per callback: fewer wake-ups cost less than the latency they add.
constexpr int bufferSamples = 512;
// The device plays the timeline this far behind it: each callback renders a buffer that ends a
// little before now, so that a tone played now is still ahead of every sample rendered.
constexpr std::int64_t latencySamples = bufferSamples + bufferSamples / 4;
// More than the disk driver's pacing drifts over the longest run of tones (about 5 % of three
// seconds), far less than a stall of the sound server.
constexpr std::int64_t longestLag = sampleRate / 2;
// A device just opened may take nothing for a while before its sound server serves it (a null
// sink that has gone to sleep wakes on its own timer, up to two seconds later): what waited for it
// still sounds whole, late, rather than being skipped.
constexpr std::int64_t longestFirstLag = 5 * sampleRate / 2;
constexpr std::int64_t firstLagWindow = 3 * sampleRate;
constexpr std::int64_t shortestRemnant = sampleRate / 500;  // 2 ms: its fades, nothing more
constexpr auto drainLimit = std::chrono::milliseconds(100);
// Silence after which the device is closed until the next note.
constexpr std::int64_t restAfter = sampleRate;
// How long close waits for the keeper to let the sound system go; past it the keeper is left to
// the process's end.
constexpr auto releaseLimit = std::chrono::milliseconds(150);
constexpr auto firstRetry = std::chrono::milliseconds(250);
constexpr auto longestRetry = std::chrono::seconds(8);
// The keeper's and SDL's audio thread's stacks: their work is shallow, and 8 MB of address
// space each would not fit under a tight memory limit.
constexpr std::size_t threadStack = 256 * 1024;

bool overlaps(const Note& note, std::int64_t from, std::int64_t to) {
  return note.start < to && note.end > from;
}

void ignoreLog(void*, int, SDL_LogPriority, const char*) {}

const SdlAudioLibrary& sdl() {
  return *sdlAudioLibrary();
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// libpulse leaks a small block when its connection to a server that went away is closed: not
// ours to mend, and no reason for a sanitized build to fail.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libpulse.so\n";
}
#endif

namespace {

// SDL and libpulse do not survive running out of memory (SDL recurses on a failed allocation,
// libpulse ends the process): start them only with room for what they map, which under a limit
// on address space may not be there. A PulseAudio context alone maps a 64 MB memory pool, and SDL
// opens two.
bool roomForSoundSystem() {
  constexpr std::size_t room = std::size_t{256} << 20;
  void* probe = mmap(nullptr, room, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return false;
  munmap(probe, room);
  return true;
}

// Runs `device->keep()` on a detached thread with a small stack and every signal blocked, which
// SDL's threads and the sound server's library's inherit: signals belong to the main thread.
// False when the thread cannot start (no memory for its stack): the game is then silent.
bool startKeeper(const std::shared_ptr<Speaker::Device>& device) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, threadStack);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  auto* owner = new std::shared_ptr<Speaker::Device>(device);
  pthread_t thread;
  int error = pthread_create(
      &thread, &attributes,
      [](void* owned) -> void* {
        std::unique_ptr<std::shared_ptr<Speaker::Device>> device(
            static_cast<std::shared_ptr<Speaker::Device>*>(owned));
        (*device)->keep();
        return nullptr;
      },
      owner);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    delete owner;
    return false;
  }
  pthread_setname_np(thread, "speaker");
  return true;
}

}  // namespace

// The keeper: serves the sound system while there is room for it, and tells close() when it has
// let it go.
void Speaker::Device::keep() {
  if (roomForSoundSystem() && !servePulse()) serve();
  std::lock_guard lock(mutex);
  done = true;
  deviceComing = false;
  released.notify_all();
}

// Opens the device, reopens it with a growing pause between tries once it is lost (the sound
// server went away), and closes it when close() asks.
void Speaker::Device::serve() {
  if (sdlAudioLibrary() == nullptr) return;  // without SDL the game stays silent
  sdl().SDL_LogSetOutputFunction(ignoreLog, nullptr);
  sdl().SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
  sdl().SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "LETTERHUTSELS");
  sdl().SDL_SetHint(SDL_HINT_THREAD_STACK_SIZE, std::to_string(threadStack).c_str());
  bool initialised = sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  SDL_AudioDeviceID device = initialised ? startDevice() : 0;
  // Without a device to begin with there is none to lose: the game stays silent.
  bool hadDevice = device != 0;
  Duration retry{};  // the first try at once: the server may be back already
  std::unique_lock lock(mutex);
  deviceComing = hadDevice;
  while (!closing && hadDevice) {
    if (device != 0 && !lost) {
      if (!awaitSilence(lock)) continue;
      resting = true;
    }
    if (device != 0) {
      lock.unlock();
      closeDevice(device);
      device = 0;
      lock.lock();
    }
    if (resting) {
      call.wait(lock, [&] { return closing || soundPending(); });
    } else {
      deviceComing = false;  // notes go as they pass until a device takes them again
      retryLater(lock, retry);
    }
    if (closing) break;
    lock.unlock();
    device = startDevice();
    lock.lock();
    resting = false;
    if (device != 0) retry = {};
  }
  lock.unlock();
  if (device != 0) closeDevice(device);
  if (initialised) sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
  sdl().SDL_TLSCleanup();  // SDL keeps this thread's last error until told to let it go
}

// While the device has something to sound, or has been silent for less than `restAfter`: false
// when the device is lost or close() asks meanwhile.
bool Speaker::Device::awaitSilence(std::unique_lock<std::mutex>& lock) {
  for (;;) {
    if (closing || lost) return false;
    std::int64_t restAt = quietFrom + restAfter + latencySamples;  // on the clock's grid
    bool pending = soundPending();
    if (!pending && sampleOf(Clock::now()) >= restAt) return true;
    if (pending)
      call.wait(lock);  // the audio thread tells when the timeline is empty
    else
      call.wait_until(lock, timeOf(restAt));
  }
}

// Whether the timeline holds something still to sound (not held back by a standing clock).
bool Speaker::Device::soundPending() const {
  return std::any_of(timeline.begin(), timeline.end(), [&](const Note& note) {
    Note part = audible(note);
    return part.end > part.start;
  });
}

// Waking the keeper out of its sound system's loop costs the caller a write: only close needs it.
// A keeper without a stream waits on `call`, and a stream asks for its samples soon anyway.
void Speaker::Device::callKeeper() {
  call.notify_all();
  if (closing && wakeKeeper) wakeKeeper();
}

void Speaker::Device::retryLater(std::unique_lock<std::mutex>& lock, Duration& retry) {
  call.wait_for(lock, retry, [&] { return closing; });
  retry = std::clamp<Duration>(2 * retry, firstRetry, longestRetry);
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
  SDL_AudioDeviceID device = sdl().SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) return 0;
  {
    // The new device looks at the whole timeline afresh: what it missed starts at once.
    std::lock_guard lock(mutex);
    id = device;
    cursor = never;
    quietBuffers = tailBuffers;
    seen = 0;
    lost = false;
    deviceComing = true;
    quietFrom = openedAt = sampleOf(Clock::now());
  }
  sdl().SDL_PauseAudioDevice(device, 0);
  return device;
}

// SDL waits for its audio thread, which must not be asleep in the callback meanwhile.
void Speaker::Device::closeDevice(SDL_AudioDeviceID device) {
  {
    std::lock_guard lock(mutex);
    releasing = true;
  }
  wake.notify_all();
  sdl().SDL_CloseAudioDevice(device);
  std::lock_guard lock(mutex);
  releasing = running = false;
  id = 0;
}

// The audio thread: renders the next `count` samples of the timeline.
void Speaker::Device::fill(float* out, std::int64_t count) {
  std::span<float> buffer(out, static_cast<std::size_t>(count));
  std::unique_lock lock(mutex);
  if (deviceLost()) {
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    return;
  }
  running = true;
  awaitSound(lock, count);
  render(lock, buffer);
}

void Speaker::Device::renderAhead(float* out, std::int64_t count, std::int64_t lead) {
  std::unique_lock lock(mutex);
  running = true;
  bool first = cursor == never;
  followClock(sampleOf(Clock::now()) - lead, count);
  // A stream's first samples may be mixed in where the sink has already played, and a monitor of
  // it never hears them: a tone that waited for the stream starts after a buffer of silence.
  if (first) cursor = std::min(cursor, firstSound() - count);
  startLateNotes();
  render(lock, {out, static_cast<std::size_t>(count)});
}

// Renders the buffer at the cursor, and unlocks `lock` while it does.
void Speaker::Device::render(std::unique_lock<std::mutex>& lock, std::span<float> buffer) {
  auto count = static_cast<std::int64_t>(buffer.size());
  window.clear();
  for (const Note& note : timeline)
    if (Note part = audible(note); overlaps(part, cursor, cursor + count)) window.push_back(part);
  quietBuffers = window.empty() ? quietBuffers + 1 : 0;
  windowEnd = cursor + count;
  if (!window.empty()) quietFrom = windowEnd;
  dropUntil(std::min(windowEnd, heldAt));
  if (timeline.empty()) call.notify_all();  // the keeper counts the silence from here
  lock.unlock();
  renderNotes(window, cursor, buffer, sampleRate);
  cursor += count;
  rendered = cursor;
}

// SDL goes on calling back a device it has found broken, to no device: tell the keeper.
bool Speaker::Device::deviceLost() {
  if (!lost && sdl().SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_STOPPED) {
    lost = true;
    running = false;
    call.notify_all();
  }
  return lost;
}

// Sleeps while nothing is to sound within two buffers, once the last tone has gone out; returns
// with the cursor on the clock.
void Speaker::Device::awaitSound(std::unique_lock<std::mutex>& lock, std::int64_t count) {
  for (bool slept = false;; slept = true) {
    std::int64_t due = sampleOf(Clock::now()) - latencySamples;
    // Nothing was to sound while the thread slept, so its silence is no lag to catch up on: woken
    // late, it would otherwise play all of it before the note that woke it. It goes on at the
    // clock, or at a note whose start has passed meanwhile.
    if (slept) cursor = std::max(cursor, std::min(due, nextSound()));
    followClock(due, count);
    startLateNotes();
    // A cursor that lags the clock has rendering to catch up on, not a time to sleep until.
    std::int64_t next = nextSound();
    if (quietBuffers < tailBuffers || releasing || next <= std::max(cursor, due) + 2 * count)
      return;
    if (next == forever)
      wake.wait(lock);
    else
      wake.wait_until(lock, timeOf(next - 2 * count + latencySamples));
  }
}

// The device's clock drifts from the steady clock; while nothing sounds, follow the steady clock
// again, so that the latency stays the same and tones keep their places on it. A device that
// stalled (a sound server that took nothing for a while) skips what it missed. A device that has
// just opened starts at the first note that waited for it, so that it sounds whole, however late.
void Speaker::Device::followClock(std::int64_t due, std::int64_t count) {
  if (cursor == never) {
    cursor = std::clamp(firstSound(), due - longestLag, due);
    return;
  }
  std::int64_t from = std::min(cursor, due), to = std::max(cursor, due) + count;
  bool sounding = std::any_of(timeline.begin(), timeline.end(),
                              [&](const Note& n) { return overlaps(audible(n), from, to); });
  std::int64_t lagLimit = due - openedAt < firstLagWindow ? longestFirstLag : longestLag;
  if (due - cursor > lagLimit || !sounding) cursor = due;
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

// Where the first note still to sound starts, or `forever`.
std::int64_t Speaker::Device::firstSound() const {
  for (const Note& note : timeline)
    if (Note part = audible(note); part.end > part.start) return part.start;
  return forever;
}

// The first sample still to sound, or `forever`.
std::int64_t Speaker::Device::nextSound() const {
  for (const Note& note : timeline)
    if (Note part = audible(note); part.end > std::max(part.start, cursor))
      return std::max(part.start, cursor);
  return forever;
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
    if (!running) return;
  }
  wake.notify_all();
  std::int64_t target = std::min(lastEnd, now) + bufferSamples;
  auto deadline = Clock::now() + drainLimit;
  while (rendered < target && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Speaker::Speaker() = default;

Speaker::~Speaker() {
  close();
}

void Speaker::open() {
  if (device_) return;
  device_ = std::make_shared<Device>();
  if (!startKeeper(device_)) {
    std::lock_guard lock(device_->mutex);
    device_->done = true;
    device_->deviceComing = false;
  }
}

void Speaker::play(Clock::time_point start, double hz, double seconds) {
  if (!device_) return;
  Device& device = *device_;
  double from = std::chrono::duration<double>(start - device.epoch).count();
  Note note{sampleAt(from, sampleRate), sampleAt(from + seconds, sampleRate), hz};
  auto delay = [&note](std::int64_t by) {
    note.start += by;
    note.end += by;
  };
  // A tone that follows the last one on the timeline follows it on the grid too, whatever the
  // rounding of the clock's nanoseconds, and as late as the last one came.
  std::int64_t behind = device.lastEnd - note.start;
  if (behind > 1)
    delay(behind);
  else if (behind >= -1)
    note.start = device.lastEnd;
  {
    std::lock_guard lock(device.mutex);
    // A tone whose start a running device has rendered already (the game was held up between
    // reading the clock and laying the tone, on a busy machine) sounds whole from where it stands.
    if (device.running && device.heldAt == forever && note.start < device.windowEnd)
      delay(device.windowEnd - note.start);
    device.lastEnd = note.end;
    // Without a device nothing renders the notes: they go once their time has passed, or once
    // they are too late to sound whole when one is coming.
    std::int64_t passed = device.sampleOf(Clock::now()) - (device.deviceComing ? longestLag : 0);
    if (!device.running) device.dropUntil(std::min(passed, device.heldAt));
    device.timeline.push_back(note);
    device.callKeeper();  // a resting device opens again
  }
  device.wake.notify_all();
}

void Speaker::hold() {
  if (!device_) return;
  Device& device = *device_;
  std::lock_guard lock(device.mutex);
  // A device that runs ahead of the clock has already rendered a little past now.
  if (device.heldAt == forever)
    device.heldAt = std::max(device.sampleOf(Clock::now()), device.windowEnd);
}

void Speaker::resume(Clock::duration stood) {
  if (!device_) return;
  Device& device = *device_;
  {
    std::lock_guard lock(device.mutex);
    if (device.heldAt == forever) return;
    std::int64_t by = sampleAt(std::chrono::duration<double>(stood).count(), sampleRate);
    device.postpone(by);
    if (device.lastEnd > device.heldAt) device.lastEnd += by;
    device.heldAt = forever;
    device.callKeeper();
  }
  device.wake.notify_all();
}

void Speaker::close() {
  if (!device_) return;
  Device& device = *device_;
  device.drain();
  std::unique_lock lock(device.mutex);
  device.closing = true;
  device.callKeeper();
  device.released.wait_for(lock, releaseLimit, [&] { return device.done; });
  lock.unlock();
  device_.reset();  // a keeper still busy with the sound system keeps the device alive
}
