#pragma once
// A backend that passes everything to another: the base of a decorator that adds something to
// the chosen backend where it overrides a call or two (the viewers' screen).
#include <cstdint>
#include <string>
#include <vector>

#include "console/backend.h"

class BackendDecorator : public Backend {
 public:
  explicit BackendDecorator(Backend& inner) : inner_(inner) {}

  bool hasColor() const override { return inner_.hasColor(); }
  void present(const ScreenCells& cells, CursorState cursor) override {
    inner_.present(cells, cursor);
  }
  void takeKeys(std::vector<std::string>& keys) override { inner_.takeKeys(keys); }
  double now() override { return inner_.now(); }
  void waitUntil(double seconds) override { inner_.waitUntil(seconds); }
  std::uint32_t clockSeed() override { return inner_.clockSeed(); }
  void playTone(double start, double hz, double duration) override {
    inner_.playTone(start, hz, duration);
  }
  void close() override { inner_.close(); }

 protected:
  Backend& inner_;
};
