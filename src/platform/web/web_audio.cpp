#include "platform/web/web_audio.h"

#include <emscripten.h>

#include <chrono>

// clang-format off
EM_JS(void, lhPlayNote, (double startMs, double hz, double seconds), {
  lhPage.sound.play(startMs, hz, seconds);
});
EM_JS(void, lhHoldSound, (), { lhPage.sound.hold(); });
EM_JS(void, lhResumeSound, (double stoodMs), { lhPage.sound.resume(stoodMs); });
EM_JS(void, lhCloseSound, (), { lhPage.sound.close(); });
// clang-format on

WebAudio::WebAudio() : anchor_(MonotonicClock::now()), anchorMs_(emscripten_get_now()) {}

void WebAudio::play(MonotonicClock::time_point start, double hz, double seconds) {
  double ms = anchorMs_ + std::chrono::duration<double, std::milli>(start - anchor_).count();
  lhPlayNote(ms, hz, seconds);
}

void WebAudio::hold() {
  lhHoldSound();
}

void WebAudio::resume(MonotonicClock::duration stood) {
  lhResumeSound(std::chrono::duration<double, std::milli>(stood).count());
}

void WebAudio::close() {
  lhCloseSound();
}
