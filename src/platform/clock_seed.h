#pragma once
// A seed for the random generator from the time of day, for every real backend.
#include <chrono>
#include <cstdint>

inline std::uint32_t timeOfDaySeed() {
  auto x = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  x ^= x >> 33;  // mixes the fast-changing low digits into every bit
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return static_cast<std::uint32_t>(x);
}
