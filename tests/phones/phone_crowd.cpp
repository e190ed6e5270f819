// A crowd of phones in a process of its own, for the benchmark: they join a hub on 127.0.0.1 and
// answer its pings while strangers knock at a given rate, so that the hub's process carries only
// the hub.
//   phones_crowd PORT CODE PLAYERS SPECTATORS ATTEMPTS_PER_SECOND SECONDS
// Prints "joined N" once the phones are in, "attempts N" at the end.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "test_phone.h"

int main(int argc, char** argv) {
  if (argc != 7) return 2;
  const auto port = static_cast<std::uint16_t>(std::atoi(argv[1]));
  const std::string code = argv[2];
  const int players = std::atoi(argv[3]), spectators = std::atoi(argv[4]);
  const double rate = std::atof(argv[5]);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[6]));
  std::atomic<int> joined{0};
  std::vector<std::thread> phones;
  for (int i = 0; i < players + spectators; ++i) {
    phones.emplace_back([&, seat = i < players ? i + 1 : 0] {
      phones::TestPhone phone(port);
      phone.send("join " + code + " " + std::to_string(seat));
      if (phone.receive("seat")) ++joined;
      while (std::chrono::steady_clock::now() < end) phone.receive(std::chrono::milliseconds(50));
    });
  }
  while (joined < players + spectators && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::printf("joined %d\n", joined.load());
  std::fflush(stdout);
  int attempts = 0;
  if (rate > 0) {
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1 / rate));
    for (auto next = std::chrono::steady_clock::now(); next < end; next += interval) {
      std::this_thread::sleep_until(next);
      try {
        phones::TestPhone stranger(port);  // connects, and goes again without a word
      } catch (const std::exception&) {
      }
      ++attempts;
    }
  }
  for (auto& phone : phones) phone.join();
  std::printf("attempts %d\n", attempts);
  return 0;
}
