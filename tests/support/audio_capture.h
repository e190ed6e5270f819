#pragma once
// SDL's disk audio driver pointed at a file of its own: what a sound device would have played,
// read back as samples, and the tones in them. The driver paces itself a little slower than the
// wall clock, so compare pitches and lengths, not absolute times.
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class AudioCapture {
 public:
  static constexpr double sampleRate = 48000;  // what the speaker asks of the device

  AudioCapture();
  ~AudioCapture();
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  // For a child process: the variables that send its sound into the capture.
  std::vector<std::string> environment() const;
  // For this process: sets them until the capture is destroyed.
  void useInThisProcess();

  long bytes() const;  // -1 before the file exists
  // The device is open once the driver holds the file open: in process `pid`, or in this one. A
  // silent device writes nothing, so the size of the file does not tell.
  bool deviceOpen(pid_t pid = 0) const;
  bool waitForDevice(std::chrono::milliseconds limit = std::chrono::seconds(2)) const;
  std::vector<float> samples() const;

 private:
  std::string path_ = "/tmp/letterhutsels-audio-XXXXXX";
  bool inThisProcess_ = false;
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
