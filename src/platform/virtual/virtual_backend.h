#pragma once
// A backend for tests: a virtual clock that jumps instead of sleeping, keys scripted at given
// ticks, and every tone and frame recorded. A whole game runs in milliseconds, the same every
// time for the same script and seed.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

// Thrown when the program waits for input that the script will never give, or when the clock
// passes the tick set with stopAtTick: the scenario is over.
struct ScriptEnd {};

struct RecordedTone {
  double startTick;
  double hz;
  double ticks;
};

struct RecordedFrame {
  double tick;
  ScreenCells cells;
  CursorState cursor;
};

class VirtualBackend : public Backend {
 public:
  explicit VirtualBackend(bool color = true, std::uint32_t seed = 1) : color_(color), seed_(seed) {}

  // The key arrives when the clock reaches `tick`. Keys of the same tick keep their order.
  void keyAt(double tick, std::string key);
  // Each character of `text` as a key, `spacing` ticks apart, the first at `tick`.
  void typeAt(double tick, std::string_view text, double spacing = 1);
  // The key arrives `afterTicks` after the first look for keys at which `ready` holds and every key
  // given before it with keyWhen has arrived: scripts that follow the game instead of the clock.
  void keyWhen(std::function<bool()> ready, std::string key, double afterTicks = 0);
  void typeWhen(const std::function<bool()>& ready, std::string_view text);
  void stopAtTick(double tick) { stopTick_ = tick; }
  // Off for long runs: frames and tones are then not kept.
  void keepRecords(bool on) { keepRecords_ = on; }
  // Runs at every present, after the frame is recorded: a place for checks that must always hold.
  void onPresent(std::function<void()> observer) { observer_ = std::move(observer); }
  std::size_t keysLeft() const { return script_.size() + triggered_.size(); }

  double tick() const { return now_ * ticksPerSecond; }
  const std::vector<RecordedTone>& tones() const { return tones_; }
  const std::vector<RecordedFrame>& frames() const { return frames_; }
  bool closed() const { return closed_; }
  void clearTones() { tones_.clear(); }

  bool hasColor() const override { return color_; }
  void present(const ScreenCells& cells, CursorState cursor) override;
  void takeKeys(std::vector<std::string>& keys) override;
  double now() override;
  void waitUntil(double seconds) override;
  std::uint32_t clockSeed() override;
  void playTone(double start, double hz, double duration) override;
  void close() override { closed_ = true; }

 private:
  double stopSecond() const;

  bool color_;
  std::uint32_t seed_;
  double now_ = 0;
  double stopTick_ = -1;
  bool keepRecords_ = true;
  bool closed_ = false;
  std::multimap<double, std::string> script_;  // arrival second → key
  struct TriggeredKey {
    std::function<bool()> ready;
    std::string key;
    double afterTicks;
    double due = -1;  // seconds, once ready
  };
  std::deque<TriggeredKey> triggered_;
  std::vector<RecordedTone> tones_;
  std::vector<RecordedFrame> frames_;
  std::function<void()> observer_;
};
