// The speaker on SDL's disk driver, which writes what the device would play into a file: what
// the audio thread costs, and how long after a tone is played its first sample reaches the device.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio_capture.h"
#include "console/backend.h"
#include "platform/speaker/speaker.h"
#include "report.h"

namespace {

using Clock = Speaker::Clock;
using namespace std::chrono_literals;

constexpr int bufferSamples = 512;  // the speaker's callback size (speaker.cpp)

struct Tone {
  double hz;
  double ticks;
};

const std::vector<Tone> chime = {{300, 0.3}, {500, 0.3}, {300, 0.3}};
const std::vector<Tone> timeUpMelody = [] {
  std::vector<Tone> tones;
  for (int i = 0; i < 3; ++i)
    for (double hz : {300, 500, 700, 500, 300}) tones.push_back({hz, 0.5});
  return tones;
}();
const std::vector<Tone> fallingSweep = [] {
  std::vector<Tone> tones;
  for (double hz = 500; hz >= 50; hz -= 10) tones.push_back({hz, 1});
  return tones;
}();

// Plays tones one after another from `start`, as the console lays them; returns where they end.
Clock::time_point playTones(Speaker& speaker, Clock::time_point start,
                            const std::vector<Tone>& tones) {
  for (const Tone& tone : tones) {
    double seconds = tone.ticks / ticksPerSecond;
    speaker.play(start, tone.hz, seconds);
    start += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  }
  return start;
}

// CPU seconds the SDL audio thread has used, from the scheduler's account of it.
std::optional<double> audioThreadSeconds() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return std::nullopt;
  std::optional<double> seconds;
  while (dirent* task = readdir(tasks)) {
    std::string dir = std::string("/proc/self/task/") + task->d_name;
    std::string name;
    std::getline(std::ifstream(dir + "/comm"), name);
    if (name.rfind("SDLAudioP", 0) != 0) continue;
    long long nanoseconds = 0;
    if (std::ifstream(dir + "/schedstat") >> nanoseconds) seconds = nanoseconds * 1e-9;
  }
  closedir(tasks);
  return seconds;
}

// Over most of a second, so that silence has a figure too, and less than the silence after which
// the device rests and its thread ends.
void measureCpuShare(const std::string& what, const std::vector<Tone>& tones) {
  std::string name = "audio thread CPU, " + what + " (SDL disk driver)";
  AudioCapture capture;
  capture.useInThisProcess();
  Speaker speaker;
  speaker.open();
  std::optional<double> before;
  if (!capture.waitForDevice() || !(before = audioThreadSeconds())) {
    speaker.close();
    unmeasured(name, "no SDL disk audio device or no audio thread in /proc");
    return;
  }
  Clock::time_point start = Clock::now();
  Clock::time_point end = std::max(playTones(speaker, start, tones), start + 900ms);
  std::this_thread::sleep_until(end + 20ms);
  std::optional<double> after = audioThreadSeconds();
  double wall = std::chrono::duration<double>(Clock::now() - start).count();
  speaker.close();
  if (!after) {
    unmeasured(name, "the audio thread ended");
    return;
  }
  double cpu = *after - *before;
  figure(name, 100 * cpu / wall, "%", 1);
}

// When the device took each buffer of the capture: the disk driver writes through a 4 KB stdio
// buffer, and the file grows by it as the next callback's samples go in. A buffer is taken by
// the time the file first holds it, less a buffer's time for each buffer taken after it in the
// same write: those follow it back to back, while a tone sounds.
struct Growth {
  Clock::time_point at;
  long buffers;  // whole buffers in the file at that time
};

std::vector<Growth> watchGrowth(const AudioCapture& capture, const std::atomic<bool>& stop) {
  std::vector<Growth> growth;
  long last = 0;
  while (!stop) {
    long bytes = capture.bytes();
    if (bytes > last) growth.push_back({Clock::now(), bytes / (bufferSamples * 4)});
    last = std::max(last, bytes);
    std::this_thread::sleep_for(100us);
  }
  return growth;
}

std::optional<Clock::time_point> takenAt(const std::vector<Growth>& growth, long sample) {
  constexpr auto bufferTime = std::chrono::duration<double>(bufferSamples / 48000.0);
  long buffer = sample / bufferSamples;
  for (const Growth& g : growth)
    if (g.buffers > buffer)
      return g.at -
             std::chrono::duration_cast<Clock::duration>((g.buffers - buffer - 1) * bufferTime);
  return std::nullopt;
}

// The first sample of each tone in the capture: sound after a millisecond of silence or more.
std::vector<long> onsets(const std::vector<float>& samples) {
  constexpr long gap = 48;
  std::vector<long> found;
  long silent = gap;
  for (std::size_t n = 0; n < samples.size(); ++n) {
    if (samples[n] != 0 && silent >= gap) found.push_back(static_cast<long>(n));
    silent = samples[n] == 0 ? silent + 1 : 0;
  }
  return found;
}

// Tones after short silences at every point of the device's cycle, and tones after a second and
// a half of silence, when the audio thread has long been asleep.
void measureLatency() {
  const std::string name = "latency, play to device (SDL disk driver)";
  AudioCapture capture;
  capture.useInThisProcess();
  Speaker speaker;
  speaker.open();
  if (!capture.waitForDevice()) {
    speaker.close();
    unmeasured(name, "no SDL disk audio device");
    return;
  }
  std::vector<std::chrono::milliseconds> gaps;
  for (int k = 0; k < 40; ++k) gaps.push_back(std::chrono::milliseconds(60 + k * 37 % 50));
  constexpr std::size_t longSilences = 5;
  gaps.insert(gaps.end(), longSilences, 1500ms);
  std::atomic<bool> stop = false;
  std::vector<Growth> growth;
  std::thread watcher([&] { growth = watchGrowth(capture, stop); });
  std::vector<Clock::time_point> played;
  for (auto gap : gaps) {
    std::this_thread::sleep_for(gap);
    played.push_back(Clock::now());
    speaker.play(played.back(), 1000, 0.5 / ticksPerSecond);
  }
  std::this_thread::sleep_for(200ms);
  speaker.close();
  stop = true;
  watcher.join();

  std::vector<long> starts = onsets(capture.samples());
  if (starts.size() != played.size()) {
    unmeasured(name, "found " + std::to_string(starts.size()) + " tones in the capture, played " +
                         std::to_string(played.size()));
    return;
  }
  std::vector<double> ms;
  for (std::size_t k = 0; k < played.size(); ++k) {
    auto taken = takenAt(growth, starts[k]);
    if (!taken) {
      unmeasured(name, "the capture did not grow in step with the device");
      return;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(*taken - played[k]).count());
  }
  auto afterLong = ms.end() - longSilences;
  figure(name + ", mean", std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size(), "ms", 30);
  figure(name + ", max", *std::max_element(ms.begin(), ms.end()), "ms", 30);
  figure(name + ", max after 1.5 s of silence", *std::max_element(afterLong, ms.end()), "ms", 30);
  figure(name + ", spread (max - min)",
         *std::max_element(ms.begin(), ms.end()) - *std::min_element(ms.begin(), ms.end()), "ms",
         bufferSamples / 48.0);
}

RegisterBenchmark audio("audio: the speaker on SDL", [] {
  std::vector<Tone> steps;
  for (int step = 0; step < 4; ++step) {
    steps.insert(steps.end(), chime.begin(), chime.end());
    steps.insert(steps.end(), timeUpMelody.begin(), timeUpMelody.end());
  }
  measureCpuShare("chime + time-up melody", steps);
  measureCpuShare("falling sweep 500..50 Hz", fallingSweep);
  measureCpuShare("silence", {});
  measureLatency();
});

}  // namespace
