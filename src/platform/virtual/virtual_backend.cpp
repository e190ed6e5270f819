#include "platform/virtual/virtual_backend.h"

#include <cmath>
#include <limits>

void VirtualBackend::keyAt(double tick, std::string key) {
  script_.emplace(tick / ticksPerSecond, std::move(key));
}

void VirtualBackend::typeAt(double tick, std::string_view text, double spacing) {
  for (char c : text) {
    keyAt(tick, std::string(1, c));
    tick += spacing;
  }
}

void VirtualBackend::keyWhen(std::function<bool()> ready, std::string key, double afterTicks) {
  triggered_.push_back({std::move(ready), std::move(key), afterTicks});
}

void VirtualBackend::typeWhen(const std::function<bool()>& ready, std::string_view text) {
  for (char c : text) keyWhen(ready, std::string(1, c));
}

void VirtualBackend::present(const ScreenCells& cells, CursorState cursor) {
  if (keepRecords_) frames_.push_back({tick(), cells, cursor});
  if (observer_) observer_();
}

void VirtualBackend::takeKeys(std::vector<std::string>& keys) {
  auto end = script_.upper_bound(now_);
  for (auto it = script_.begin(); it != end; ++it) keys.push_back(std::move(it->second));
  script_.erase(script_.begin(), end);
  while (!triggered_.empty()) {
    auto& next = triggered_.front();
    if (next.due < 0 && next.ready()) next.due = now_ + next.afterTicks / ticksPerSecond;
    if (next.due < 0 || next.due > now_) break;
    keys.push_back(std::move(next.key));
    triggered_.pop_front();
  }
}

// Every look at the clock costs a little virtual time, as a real poll does; a loop that polls
// without pause therefore still sees time pass.
double VirtualBackend::now() {
  now_ += 1e-7;
  if (now_ >= stopSecond()) throw ScriptEnd{};
  return now_;
}

void VirtualBackend::waitUntil(double seconds) {
  double next = script_.empty() ? seconds : std::min(seconds, script_.begin()->first);
  if (!triggered_.empty() && triggered_.front().due >= 0)
    next = std::min(next, triggered_.front().due);
  if (next >= stopSecond()) throw ScriptEnd{};  // also a wait for ever with nothing to come
  now_ = std::max(now_, next);
}

double VirtualBackend::stopSecond() const {
  return stopTick_ >= 0 ? stopTick_ / ticksPerSecond : std::numeric_limits<double>::infinity();
}

std::uint32_t VirtualBackend::clockSeed() {
  return seed_ + static_cast<std::uint32_t>(tick());
}

void VirtualBackend::playTone(double start, double hz, double duration) {
  if (keepRecords_) tones_.push_back({start * ticksPerSecond, hz, duration * ticksPerSecond});
}
