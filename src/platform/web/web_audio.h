#pragma once
// The speaker of the web page: the console's tone timeline handed to Web Audio (page/page.js),
// which schedules each note as a band-limited square wave on the audio clock.
#include "console/backend.h"

class WebAudio : public ToneSink {
 public:
  WebAudio();

  // The page starts its audio at the first key or touch, as browsers require; until then it is
  // silent.
  void open() override {}
  void play(MonotonicClock::time_point start, double hz, double seconds) override;
  // The audio clock stops with the console's and goes on where it stood.
  void hold() override;
  void resume(MonotonicClock::duration stood) override;
  void close() override;

 private:
  // One moment on both clocks: the monotonic clock's times become the page's performance.now().
  MonotonicClock::time_point anchor_;
  double anchorMs_;
};
