#pragma once
// SDL's disk audio driver pointed at a pipe of its own: what a sound device would have played,
// read back as samples, and the tones in them. A pipe, not a file: the speaker closes its device
// after a silence and opens it again, and the driver would start the file afresh each time. The
// driver paces itself a little slower than the wall clock, so compare pitches and lengths, not
// absolute times.
#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class AudioCapture {
 public:
  static constexpr double sampleRate = 48000;  // what the speaker asks of the device
  static constexpr double silenceSamples = sampleRate / 1000;  // a millisecond parts two tones

  // `openTime`: how long a device takes to open (the pipe has no reader until then), as a slow
  // sound system's does.
  explicit AudioCapture(std::chrono::milliseconds openTime = {});
  ~AudioCapture();
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  // For a child process: the variables that send its sound into the capture.
  std::vector<std::string> environment() const;
  // For this process: sets them until the capture is destroyed.
  void useInThisProcess();

  long bytes() const;  // what every device opened on it so far has written
  // A device is open while the driver holds the pipe open: in process `pid`, or in this one. A
  // silent device writes nothing, so the bytes do not tell.
  bool deviceOpen(pid_t pid = 0) const;
  bool waitForDevice(std::chrono::milliseconds limit = std::chrono::seconds(2)) const;
  bool waitForNoDevice(std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
  // Whether `count` tones have come, the last of them followed by silence: whole.
  bool holdsTones(std::size_t count) const;
  bool waitForTones(std::size_t count,
                    std::chrono::milliseconds limit = std::chrono::seconds(5)) const;
  std::vector<float> samples() const;

 private:
  void read(const std::stop_token& stop, std::chrono::milliseconds openTime);
  void openEnds();
  void takeWaiting() const;  // under mutex_

  std::string folder_ = "/tmp/letterhutsels-audio-XXXXXX";
  std::string path_;
  int pipe_ = -1;      // the reading end
  int keepOpen_ = -1;  // a writing end of our own: no end of input between two devices
  bool inThisProcess_ = false;
  mutable std::mutex mutex_;
  mutable std::vector<char> received_;
  std::jthread reader_;
};

// A file of raw 32-bit float samples in the machine's byte order.
std::vector<float> samplesIn(const std::string& path);

struct HeardTone {
  double startSeconds;  // from the first sample of the capture
  double seconds;
  double hz;
};

// The tones in a capture: runs of sound between stretches of silence of a millisecond or more, cut
// where one tone's fade meets the next one's; their length from their samples and their pitch from
// the spacing of their zero crossings.
std::vector<HeardTone> tonesIn(const std::vector<float>& samples);
