// A crowd of phones in a process of its own, for the benchmark: they join a hub on 127.0.0.1 and
// answer its pings while strangers knock at a given rate, and viewers take the big screen, so
// that the hub's process carries only the hub.
//   phones_crowd PORT CODE PLAYERS SPECTATORS ATTEMPTS_PER_SECOND SECONDS [VIEWERS]
// Prints "joined N" once the phones and viewers are in, "attempts N" and "viewer bytes N" (what
// the viewers were sent together) at the end.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "test_phone.h"

int main(int argc, char** argv) {
  if (argc != 7 && argc != 8) return 2;
  const auto port = static_cast<std::uint16_t>(std::atoi(argv[1]));
  const std::string code = argv[2];
  const int players = std::atoi(argv[3]), spectators = std::atoi(argv[4]);
  const double rate = std::atof(argv[5]);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[6]));
  const int viewers = argc == 8 ? std::atoi(argv[7]) : 0;
  std::atomic<int> joined{0};
  std::atomic<long> viewerBytes{0};
  std::vector<std::thread> phones;
  for (int i = 0; i < players + spectators; ++i) {
    phones.emplace_back([&, seat = i < players ? i + 1 : 0] {
      phones::TestPhone phone(port);
      phone.send("join " + code + " " + std::to_string(seat));
      if (phone.receive("seat")) ++joined;
      while (std::chrono::steady_clock::now() < end) phone.receive(std::chrono::milliseconds(50));
    });
  }
  for (int i = 0; i < viewers; ++i) {
    phones.emplace_back([&] {
      phones::TestPhone viewer(port);
      viewer.send("view " + code);
      if (auto first = viewer.receive("screen")) {
        ++joined;
        viewerBytes += static_cast<long>(first->size());
      }
      while (std::chrono::steady_clock::now() < end)
        if (auto frame = viewer.receive(std::chrono::milliseconds(50)))
          viewerBytes += static_cast<long>(frame->size());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(250));  // within an address's pace
  }
  while (joined < players + spectators + viewers && std::chrono::steady_clock::now() < end)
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
  std::printf("viewer bytes %ld\n", viewerBytes.load());
  return 0;
}
