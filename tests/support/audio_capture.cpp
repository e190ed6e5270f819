#include "audio_capture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

AudioCapture::AudioCapture() {
  ::close(mkstemp(path_.data()));
}

AudioCapture::~AudioCapture() {
  unlink(path_.c_str());
  if (!inThisProcess_) return;
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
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
  struct stat status {};
  return stat(path_.c_str(), &status) == 0 ? static_cast<long>(status.st_size) : -1;
}

bool AudioCapture::deviceOpen(pid_t pid) const {
  std::string folder = pid == 0 ? "/proc/self/fd" : "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::error_code unreadable;
    if (std::filesystem::read_symlink(entry.path(), unreadable) == path_) return true;
  }
  return false;
}

bool AudioCapture::waitForDevice(std::chrono::milliseconds limit) const {
  using Clock = std::chrono::steady_clock;
  for (auto deadline = Clock::now() + limit; Clock::now() < deadline;
       std::this_thread::sleep_for(std::chrono::milliseconds(1)))
    if (deviceOpen()) return true;
  return false;
}

std::vector<float> AudioCapture::samples() const {
  return samplesIn(path_);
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
  constexpr std::size_t gap = 48;  // a millisecond of silence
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
