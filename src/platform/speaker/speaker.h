#pragma once
// The PC speaker on SDL2's audio subsystem: plays the console's tone timeline as square waves,
// for any native backend that composes it.
#include <memory>

#include "console/backend.h"

class Speaker : public ToneSink {
 public:
  using Clock = MonotonicClock;

  Speaker();
  ~Speaker() override;
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Opens the device on a thread of its own.
  void open() override;
  void play(Clock::time_point start, double hz, double seconds) override;
  void hold() override;
  void resume(Clock::duration stood) override;
  // Lets a running device catch up with the timeline so far (tens of milliseconds).
  void close() override;

 private:
  struct Device;
  std::unique_ptr<Device> device_;
};
