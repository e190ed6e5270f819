#pragma once
// The PC speaker on SDL2's audio subsystem: plays the console's tone timeline as square waves,
// for any native backend that composes it.
//
// Silence: after a second with nothing to sound the device is closed, and the next note opens it
// again. A paused device would not do: SDL 2.26's pause neither corks its stream to the server
// nor stops writing silence to it, and while the stream is connected PulseAudio's sink runs at the
// stream's latency (2.7 ms on a null sink). Measured with a private PulseAudio on a null sink, at
// the menu for 20 s: game and server together 0.015 % of a core and 1.5 wakeups a second with the
// device closed, against 2.05 % and 376 a second with it kept open; the server alone costs 0.005 %
// and 0.5 a second. What closing costs: opening the device again takes about 2 ms on SDL's side,
// well within the latency by which the device follows the timeline, so that the next note still
// sounds at its place; closing takes about 22 ms, on the keeper, and a note played meanwhile waits
// for it and sounds whole, as late. A null sink that has gone idle serves a new stream only when
// its own timer wakes it, up to two seconds later, and a device closed meanwhile takes as long:
// there, the first note after a silence comes that late, whole. In the reveal, a chime every 2.2 s,
// game and server together take 0.77 % (a rest after 0.25 s would give 0.60 %), against 2.4 %
// with the device kept open.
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
