#include "console/virtual_backend.h"

#include <cmath>

void VirtualBackend::keyAt(double tick, std::string key) {
  script_.emplace(tick / ticksPerSecond, std::move(key));
}

void VirtualBackend::typeAt(double tick, std::string_view text, double spacing) {
  for (char c : text) {
    keyAt(tick, std::string(1, c));
    tick += spacing;
  }
}

void VirtualBackend::keyWhen(std::function<bool()> ready, std::string key) {
  triggered_.emplace_back(std::move(ready), std::move(key));
}

void VirtualBackend::typeWhen(const std::function<bool()>& ready, std::string_view text) {
  for (char c : text) keyWhen(ready, std::string(1, c));
}

void VirtualBackend::present(const ScreenCells& cells, CursorState cursor) {
  if (recordFrames_) frames_.push_back({tick(), cells, cursor});
}

void VirtualBackend::takeKeys(std::vector<std::string>& keys) {
  auto end = script_.upper_bound(now_);
  for (auto it = script_.begin(); it != end; ++it) keys.push_back(std::move(it->second));
  script_.erase(script_.begin(), end);
  while (!triggered_.empty() && triggered_.front().first()) {
    keys.push_back(std::move(triggered_.front().second));
    triggered_.pop_front();
  }
}

// Every look at the clock costs a little virtual time, as a real poll does; a loop that polls
// without pause therefore still sees time pass.
double VirtualBackend::now() {
  now_ += 1e-7;
  if (stopTick_ >= 0 && tick() >= stopTick_) throw ScriptEnd{};
  return now_;
}

void VirtualBackend::waitUntil(double seconds) {
  double next = script_.empty() ? seconds : std::min(seconds, script_.begin()->first);
  if (stopTick_ >= 0) next = std::min(next, stopTick_ / ticksPerSecond);
  if (std::isinf(next)) throw ScriptEnd{};
  now_ = std::max(now_, next);
  if (stopTick_ >= 0 && tick() >= stopTick_) throw ScriptEnd{};
}

std::uint32_t VirtualBackend::clockSeed() { return seed_ + static_cast<std::uint32_t>(tick()); }

void VirtualBackend::playTone(double start, double hz, double duration) {
  tones_.push_back({start * ticksPerSecond, hz, duration * ticksPerSecond});
}
