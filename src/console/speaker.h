#pragma once
// The PC speaker on the sound device: plays the console's tone timeline as square waves.
#include <chrono>
#include <memory>

class Speaker {
 public:
  using Clock = std::chrono::steady_clock;

  Speaker();
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Opens the device in the background; returns at once. Without a device the speaker stays silent.
  void open();
  // A tone of the timeline, starting at `start` on the steady clock. Never waits for the device.
  void play(Clock::time_point start, double hz, double seconds);
  // Lets a running device catch up with the timeline so far (tens of milliseconds), ends what is
  // still to come, and releases the device.
  void close();

 private:
  struct Device;
  std::unique_ptr<Device> device_;
};
