// PulseAudio spoken to directly, where it is the sound server: one connection for the whole game,
// and a stream only while there is something to sound, ended as soon as the last tone has gone
// out. SDL's own PulseAudio driver cannot do that cheaply: it connects afresh and starts a thread
// for every opening, and a stream that stays, corked or not, holds the server's sink to its
// latency. Everything here runs on the keeper, in libpulse's own loop, which play() and close()
// wake through `wakeKeeper`.
#include <pulse/pulseaudio.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/speaker/sound_libraries.h"
#include "platform/speaker/speaker_device.h"

using namespace speaker_timing;

namespace {

using Clock = Speaker::Clock;

// What the server holds of the stream ahead of its sink, 21 ms. Without PulseAudio's latency
// adjustment its sink runs at about half of that (9 ms on a null sink) rather than a quarter: in
// the reveal the server woke 19 times a second instead of 31, for 4 ms more between a tone and
// its sound.
constexpr std::int64_t bufferSamples = sampleRate * 21 / 1000;
// The device plays the timeline this far behind it: the buffer and a little more, so that a tone
// played now is still ahead of the samples written.
constexpr std::int64_t leadSamples = bufferSamples + sampleRate * 4 / 1000;
constexpr auto connectLimit = std::chrono::seconds(2);
// How long close lets the stream play out what was written before it lets go.
constexpr auto finishLimit = std::chrono::milliseconds(100);

// Where the user named another of SDL's drivers, that one serves.
bool pulseWanted() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (driver == nullptr || *driver == '\0') return true;
  std::string_view name(driver);
  return name == "pulse" || name == "pulseaudio";
}

const PulseLibrary& pulse() {
  return *pulseLibrary();
}

int millisecondsUntil(Clock::time_point t) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(t - Clock::now()).count();
  return static_cast<int>(std::max<long long>(left, 0));
}

// The keeper's own: the loop, the connection and the stream, with libpulse's callbacks into the
// timeline.
class PulseLink {
 public:
  explicit PulseLink(Speaker::Device& device) : device_(device), loop_(pulse().pa_mainloop_new()) {
    std::lock_guard lock(device_.mutex);
    pa_mainloop* loop = loop_;
    device_.wakeKeeper = [loop] { pulse().pa_mainloop_wakeup(loop); };
  }
  ~PulseLink() {
    disconnect();
    {
      std::lock_guard lock(device_.mutex);
      device_.wakeKeeper = nullptr;
    }
    pulse().pa_mainloop_free(loop_);
  }
  PulseLink(const PulseLink&) = delete;
  PulseLink& operator=(const PulseLink&) = delete;

  // True once the server answers; false when there is none, when it does not answer in time, or
  // when close() asks meanwhile.
  bool connect();
  void disconnect();
  bool lost() const { return lost_; }
  bool streaming() const { return stream_ != nullptr; }
  bool ending() const { return ending_; }
  void openStream();
  // Lets what was written play out, then ends the stream.
  void endStream();
  // Plays out what close let the device render, for a moment at most, and lets go.
  void finish();
  // Waits for the server or for `wakeKeeper`, at most `milliseconds` (-1: no limit), and runs
  // the callbacks of what came.
  void iterate(int milliseconds);

 private:
  static void onContextState(pa_context* context, void* link);
  static void onStreamState(pa_stream* stream, void* link);
  static void onWritable(pa_stream* stream, std::size_t bytes, void* link);
  static void onEnded(pa_stream* stream, int success, void* link);
  void dropStream();
  bool closingAsked();

  Speaker::Device& device_;
  pa_mainloop* loop_;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  bool lost_ = false;
  bool ending_ = false;
  std::vector<float> buffer_;
};

bool PulseLink::connect() {
  lost_ = true;  // until the server answers
  pa_proplist* properties = pulse().pa_proplist_new();
  pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "LETTERHUTSELS");
  pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "letterhutsels");
  pulse().pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
  context_ =
      pulse().pa_context_new_with_proplist(pulse().pa_mainloop_get_api(loop_), nullptr, properties);
  pulse().pa_proplist_free(properties);
  if (context_ == nullptr) return false;
  pulse().pa_context_set_state_callback(context_, onContextState, this);
  if (pulse().pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    disconnect();
    return false;
  }
  auto deadline = Clock::now() + connectLimit;
  for (;;) {
    pa_context_state_t state = pulse().pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) {
      lost_ = false;
      return true;
    }
    if (!PA_CONTEXT_IS_GOOD(state) || Clock::now() >= deadline || closingAsked()) {
      disconnect();
      return false;
    }
    iterate(millisecondsUntil(deadline));
  }
}

void PulseLink::disconnect() {
  dropStream();
  if (context_ == nullptr) return;
  pulse().pa_context_set_state_callback(context_, nullptr, nullptr);
  pulse().pa_context_disconnect(context_);
  pulse().pa_context_unref(context_);
  context_ = nullptr;
}

void PulseLink::openStream() {
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, sampleRate, 1};
  stream_ = pulse().pa_stream_new(context_, "PC-speaker", &spec, nullptr);
  if (stream_ == nullptr) {
    lost_ = true;
    return;
  }
  pulse().pa_stream_set_state_callback(stream_, onStreamState, this);
  pulse().pa_stream_set_write_callback(stream_, onWritable, this);
  constexpr auto serverDefault = static_cast<std::uint32_t>(-1);
  pa_buffer_attr attributes{serverDefault,
                            static_cast<std::uint32_t>(bufferSamples * sizeof(float)),
                            serverDefault, serverDefault, serverDefault};
  if (pulse().pa_stream_connect_playback(stream_, nullptr, &attributes, PA_STREAM_NOFLAGS, nullptr,
                                         nullptr) < 0)
    lost_ = true;
}

void PulseLink::endStream() {
  ending_ = true;
  if (pa_operation* drained = pulse().pa_stream_drain(stream_, onEnded, this))
    pulse().pa_operation_unref(drained);
  else
    dropStream();
}

void PulseLink::finish() {
  auto deadline = Clock::now() + finishLimit;
  if (streaming() && !ending_ && !lost_) endStream();
  while (streaming() && !lost_ && Clock::now() < deadline) iterate(millisecondsUntil(deadline));
  disconnect();
}

void PulseLink::iterate(int milliseconds) {
  pulse().pa_mainloop_prepare(loop_, milliseconds < 0 ? -1 : milliseconds * 1000);
  pulse().pa_mainloop_poll(loop_);
  pulse().pa_mainloop_dispatch(loop_);
}

void PulseLink::dropStream() {
  ending_ = false;
  if (stream_ == nullptr) return;
  pulse().pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pulse().pa_stream_set_write_callback(stream_, nullptr, nullptr);
  pulse().pa_stream_disconnect(stream_);
  pulse().pa_stream_unref(stream_);
  stream_ = nullptr;
  std::lock_guard lock(device_.mutex);
  device_.running = false;
}

bool PulseLink::closingAsked() {
  std::lock_guard lock(device_.mutex);
  return device_.closing;
}

void PulseLink::onContextState(pa_context* context, void* link) {
  if (!PA_CONTEXT_IS_GOOD(pulse().pa_context_get_state(context)))
    static_cast<PulseLink*>(link)->lost_ = true;
}

void PulseLink::onStreamState(pa_stream* stream, void* link) {
  if (pulse().pa_stream_get_state(stream) == PA_STREAM_FAILED)
    static_cast<PulseLink*>(link)->lost_ = true;
}

// The server asks for the next samples: the timeline's, rendered at once.
void PulseLink::onWritable(pa_stream* stream, std::size_t bytes, void* owner) {
  auto& link = *static_cast<PulseLink*>(owner);
  if (link.ending_) return;  // the stream plays out what it has
  std::size_t count = bytes / sizeof(float);
  link.buffer_.resize(count);
  link.device_.renderAhead(link.buffer_.data(), static_cast<std::int64_t>(count), leadSamples);
  pulse().pa_stream_write(stream, link.buffer_.data(), count * sizeof(float), nullptr, 0,
                          PA_SEEK_RELATIVE);
}

void PulseLink::onEnded(pa_stream*, int, void* link) {
  static_cast<PulseLink*>(link)->dropStream();
}

}  // namespace

// Serves the timeline with streams on one connection: a stream opens for the first tone after a
// silence and ends once a little silence after its last tone has been written and played (a new
// stream costs the server less than the silence a kept one plays: kept a tenth of a second
// longer, the stream cost the server about a third more in the reveal); a lost connection is made
// again with a growing pause between tries. False, with nothing done, when no PulseAudio server
// answers at first and close() has not asked the keeper to go meanwhile: then SDL's drivers are
// tried.
bool Speaker::Device::servePulse() {
  if (!pulseWanted() || pulseLibrary() == nullptr) return false;
  PulseLink link(*this);
  if (!link.connect()) {
    std::lock_guard lock(mutex);
    return closing;  // asked to go meanwhile: no other sound system to start
  }
  Duration retry{};
  std::unique_lock lock(mutex);
  while (!closing) {
    if (link.lost()) {
      deviceComing = false;  // notes go as they pass until the server is back
      lock.unlock();
      link.disconnect();
      lock.lock();
      retryLater(lock, retry);
      if (closing) break;
      lock.unlock();
      bool back = link.connect();
      lock.lock();
      if (back) retry = {};
      deviceComing = back;
      continue;
    }
    if (!link.streaming()) {
      call.wait(lock, [&] { return closing || soundPending(); });
      if (closing) break;
      lock.unlock();
      link.iterate(0);  // what the server said meanwhile: it may have gone
      lock.lock();
      if (link.lost()) continue;
      // The new stream looks at the whole timeline afresh: what it missed starts at once.
      cursor = never;
      seen = 0;
      deviceComing = true;
      quietFrom = openedAt = sampleOf(Clock::now());
      lock.unlock();
      link.openStream();
      lock.lock();
      continue;
    }
    int waitMs = -1;
    if (!link.ending() && !soundPending()) {
      std::int64_t restAt = quietFrom + leadSamples;  // on the clock's grid
      if (sampleOf(Clock::now()) >= restAt) {
        lock.unlock();
        link.endStream();
        lock.lock();
        continue;
      }
      waitMs = millisecondsUntil(timeOf(restAt));
    }
    lock.unlock();
    link.iterate(waitMs);
    lock.lock();
  }
  lock.unlock();
  link.finish();
  return true;
}
