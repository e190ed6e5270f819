#pragma once
// The viewers' side of the game: the pages the chosen backend is handed, and the tones the speaker
// is handed, given to the hub as well. Nothing else of the game is read.
#include <vector>

#include "console/backend.h"
#include "party/backend_decorator.h"

// `Hub` is phones::Hub, or a test's stand-in with its show.
template <class Hub>
class ScreenToViewers : public BackendDecorator {
 public:
  ScreenToViewers(Backend& screen, Hub& hub) : BackendDecorator(screen), hub_(hub) {}

  void present(const ScreenCells& cells, CursorState cursor) override {
    inner_.present(cells, cursor);
    hub_.show(cells, cursor, !inner_.hasColor(), inner_.now());
  }

 private:
  Hub& hub_;
};

// The speaker, with each tone also given to the hub once one is attached; `Hub` as above, with
// its playNote. Tones placed while the clock stands still go to the hub when it runs again, as
// late as the speaker plays them.
template <class Hub>
class NotesToViewers : public ToneSink {
 public:
  explicit NotesToViewers(ToneSink& speaker) : speaker_(speaker) {}

  void attach(Hub* hub) { hub_ = hub; }

  void open() override { speaker_.open(); }
  void play(MonotonicClock::time_point start, double hz, double seconds) override {
    speaker_.play(start, hz, seconds);
    if (!hub_ || hz >= silentFrom) return;
    if (held_)
      waiting_.push_back({start, hz, seconds});
    else
      hub_->playNote(start, hz, seconds);
  }
  void hold() override {
    speaker_.hold();
    held_ = true;
  }
  void resume(MonotonicClock::duration stood) override {
    speaker_.resume(stood);
    if (!held_) return;
    held_ = false;
    for (const Waiting& note : waiting_)
      if (hub_) hub_->playNote(note.start + stood, note.hz, note.seconds);
    waiting_.clear();
  }
  void close() override { speaker_.close(); }

 private:
  static constexpr double silentFrom = 20000;  // the console's rests
  struct Waiting {
    MonotonicClock::time_point start;
    double hz, seconds;
  };
  ToneSink& speaker_;
  Hub* hub_ = nullptr;
  bool held_ = false;
  std::vector<Waiting> waiting_;
};
