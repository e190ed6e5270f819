#pragma once
// The PC speaker on SDL2's audio subsystem: plays the console's tone timeline as square waves,
// for any native backend that composes it.
#include <memory>

#include "console/backend.h"

class Speaker : public ToneSink {
 public:
  using Clock = MonotonicClock;
  struct Device;  // the timeline and the device, shared with the threads that serve them

  Speaker();
  ~Speaker() override;
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Opens the device on a thread of its own; without one (no sound system, no memory for the
  // thread) the speaker stays silent.
  void open() override;
  void play(Clock::time_point start, double hz, double seconds) override;
  void hold() override;
  void resume(Clock::duration stood) override;
  // Lets a running device catch up with the timeline so far (tens of milliseconds) and waits a
  // little longer for the sound system to let go; one that does not answer is left to the
  // process's end.
  void close() override;

 private:
  std::shared_ptr<Device> device_;
};
