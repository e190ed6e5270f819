#include "audio_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

AudioCapture::AudioCapture(std::chrono::milliseconds openTime) {
  if (!mkdtemp(folder_.data())) return;
  path_ = folder_ + "/device";
  if (mkfifo(path_.c_str(), 0600) != 0) return;
  if (openTime.count() == 0) openEnds();
  reader_ = std::jthread([this, openTime](std::stop_token stop) { read(stop, openTime); });
}

void AudioCapture::openEnds() {
  std::lock_guard lock(mutex_);
  pipe_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  keepOpen_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
}

AudioCapture::~AudioCapture() {
  if (reader_.joinable()) {
    reader_.request_stop();
    reader_.join();
  }
  for (int fd : {pipe_, keepOpen_})
    if (fd >= 0) ::close(fd);
  std::filesystem::remove_all(folder_);
  if (!inThisProcess_) return;
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
}

// Takes what the driver writes as it comes, so that the pipe never fills and holds it up.
void AudioCapture::read(const std::stop_token& stop, std::chrono::milliseconds openTime) {
  if (openTime.count() > 0) {
    std::this_thread::sleep_for(openTime);
    openEnds();
  }
  while (!stop.stop_requested()) {
    pollfd in{pipe_, POLLIN, 0};
    if (poll(&in, 1, 20) <= 0) continue;
    std::lock_guard lock(mutex_);
    takeWaiting();
  }
}

void AudioCapture::takeWaiting() const {
  if (pipe_ < 0) return;
  char chunk[1 << 14];
  for (ssize_t got; (got = ::read(pipe_, chunk, sizeof chunk)) > 0;)
    received_.insert(received_.end(), chunk, chunk + got);
}

std::vector<std::string> AudioCapture::environment() const {
  return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + path_};
}

void AudioCapture::useInThisProcess() {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
  inThisProcess_ = true;
}

long AudioCapture::bytes() const {
  std::lock_guard lock(mutex_);
  takeWaiting();
  return static_cast<long>(received_.size());
}

// The driver's descriptor writes and blocks; the capture's own (inherited by a child that did not
// run another program) read, or do not block.
bool AudioCapture::deviceOpen(pid_t pid) const {
  std::string process = pid == 0 ? "/proc/self" : "/proc/" + std::to_string(pid);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(process + "/fd", error)) {
    std::error_code unreadable;
    if (std::filesystem::read_symlink(entry.path(), unreadable) != path_) continue;
    std::ifstream info(process + "/fdinfo/" + entry.path().filename().string());
    for (std::string field; info >> field;) {
      if (field != "flags:") continue;
      int flags = 0;
      info >> std::oct >> flags;
      if ((flags & O_ACCMODE) == O_WRONLY && !(flags & O_NONBLOCK)) return true;
      break;
    }
  }
  return false;
}

namespace {

// The limits only end a wait for what never comes: nothing waits for them to pass.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  for (auto deadline = Clock::now() + limit; Clock::now() < deadline;
       std::this_thread::sleep_for(std::chrono::milliseconds(1)))
    if (done()) return true;
  return done();
}

}  // namespace

bool AudioCapture::waitForDevice(std::chrono::milliseconds limit) const {
  return waitUntil([&] { return deviceOpen(); }, limit);
}

bool AudioCapture::waitForNoDevice(std::chrono::milliseconds limit) const {
  return waitUntil([&] { return !deviceOpen(); }, limit);
}

bool AudioCapture::holdsTones(std::size_t count) const {
  std::vector<float> heard = samples();
  std::vector<HeardTone> tones = tonesIn(heard);
  if (tones.size() < count) return false;
  double end = (tones.back().startSeconds + tones.back().seconds) * sampleRate;
  return static_cast<double>(heard.size()) - end >= silenceSamples;
}

bool AudioCapture::waitForTones(std::size_t count, std::chrono::milliseconds limit) const {
  return waitUntil([&] { return holdsTones(count); }, limit);
}

std::vector<float> AudioCapture::samples() const {
  std::lock_guard lock(mutex_);
  takeWaiting();
  std::vector<float> out(received_.size() / sizeof(float));
  std::copy_n(received_.data(), out.size() * sizeof(float), reinterpret_cast<char*>(out.data()));
  return out;
}

std::vector<float> samplesIn(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(file)), {});
  std::vector<float> out(raw.size() / sizeof(float));
  std::copy_n(raw.data(), out.size() * sizeof(float), reinterpret_cast<char*>(out.data()));
  return out;
}

namespace {

constexpr double rate = AudioCapture::sampleRate;

// A tone from its samples: its pitch from the spacing of its zero crossings.
HeardTone toneOf(const std::vector<float>& samples, std::size_t first, std::size_t last) {
  std::vector<std::size_t> crossings;
  std::size_t before = first;  // the last nonzero sample
  for (std::size_t n = first + 1; n <= last; ++n) {
    if (samples[n] == 0) continue;
    if ((samples[n] < 0) != (samples[before] < 0)) crossings.push_back(n);
    before = n;
  }
  double hz = crossings.size() < 2
                  ? 0
                  : (crossings.size() - 1) * rate /
                        (2.0 * static_cast<double>(crossings.back() - crossings.front()));
  return {static_cast<double>(first) / rate, static_cast<double>(last - first + 1) / rate, hz};
}

}  // namespace

std::vector<HeardTone> tonesIn(const std::vector<float>& samples) {
  constexpr auto gap = static_cast<std::size_t>(AudioCapture::silenceSamples);
  // Where one tone fades out and the next fades in, the level stays this low for a few samples;
  // inside a tone only a zero crossing passes it, in a sample or two.
  constexpr float faint = 0.02f;
  constexpr std::size_t seam = 6;
  std::vector<HeardTone> tones;
  std::size_t n = 0;
  while (n < samples.size()) {
    if (samples[n] == 0) {
      ++n;
      continue;
    }
    std::size_t first = n, last = n, faintRun = 0;
    bool loud = false;
    for (; n < samples.size() && n - last <= gap; ++n) {
      if (samples[n] == 0) continue;
      if (std::abs(samples[n]) >= faint) {
        if (loud && faintRun >= seam) {
          std::size_t middle = n - faintRun / 2;
          tones.push_back(toneOf(samples, first, middle - 1));
          first = middle;
        }
        loud = true;
        faintRun = 0;
      } else {
        ++faintRun;
      }
      last = n;
    }
    tones.push_back(toneOf(samples, first, last));
  }
  return tones;
}
