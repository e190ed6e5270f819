#pragma once
// The PC speaker: plays the console's tone timeline as square waves, for any native backend that
// composes it. Where PulseAudio is the sound server (SDL_AUDIODRIVER unset, or naming it) the
// speaker speaks to it directly; elsewhere, or where none answers, through SDL2's audio drivers.
//
// Silence. PulseAudio's sink runs at the latency of every stream it has, corked or not (a null
// sink woke 389 times a second for a corked stream of 11 ms), so silence must have no stream at
// all. Straight to PulseAudio the speaker keeps its connection and has a stream only while it
// sounds, ended once the last tone has gone out; through SDL the device closes after a second of
// silence and opens again for the next note, since SDL 2.26 connects afresh, and starts a thread,
// for every opening. Measured with a private PulseAudio on a null sink, game and server together:
// at the menu for 20 s, 0.017 % of a core and 1.5 wakeups a second (the server alone 0.006 % and
// 0.5); in the reveal, a chime every 2.2 s, 42.5 wakeups a second straight to PulseAudio, 0.37 to
// 0.66 % in six runs on a shared machine, against 0.98 % through SDL closing its device and
// about 2.4 % with SDL's device kept open. What it costs: a new stream starts when the sink next
// serves, and a null sink that has gone idle serves only when its own timer wakes it, up to two
// seconds later; then the first note after a silence comes that late, whole. Through SDL,
// opening the device takes about 2 ms and closing it about 22 ms, on the keeper; a note played
// meanwhile waits and sounds whole.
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
