// Guests who want in without the code, in a process of their own (its own descriptors), for the
// hub's tests and the benchmark. All on 127.0.0.1, from the addresses 127.0.x.y.
//   phones_siege guess PORT SECONDS
//     254 addresses type codes as fast as the hub answers; prints "looked N" (codes the hub
//     looked at and found wrong), "waited N" and "paused N" (refused before looking).
//   phones_siege hold PORT SECONDS ADDRESSES
//     each address opens all the connections it can and keeps them with a request every 4.5 s;
//     prints "held N", the most held at once.
//   phones_siege host SECONDS
//     the hub itself, in a process whose descriptors the caller limits (ulimit -n); prints
//     "port N", "code CODE" and "pid N".
#include <utility>  // before Asio: Boost 1.74 with C++20 on GCC 12 needs it first

#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "phones/hub.h"
#include "test_phone.h"

namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

std::string address(int i) {  // 127.0.1.1 ... 127.0.1.254
  return "127.0." + std::to_string(1 + i / 254) + "." + std::to_string(1 + i % 254);
}

// A code of the right letters that changes with every guess.
std::string guess(unsigned n) {
  const std::string letters = "ACDEFGHJKMNPRTWXY";
  std::string code;
  for (int i = 0; i < 4; ++i, n /= 17) code += letters[n % 17];
  return code;
}

int guessing(std::uint16_t port, Clock::time_point end) {
  std::atomic<long> looked{0}, waited{0}, paused{0};
  std::atomic<unsigned> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int a = t; Clock::now() < end; a = (a + 8) % 254) {
        try {
          phones::PhoneOptions options;
          options.from = address(a);
          phones::TestPhone phone(port, options);
          while (Clock::now() < end) {
            phone.send("join " + guess(next++) + " 0");
            std::string reason =
                phones::jsonString(phone.receive("refused").value_or(""), "reason");
            if (reason != "code") {
              (reason == "paused" ? paused : waited)++;
              break;
            }
            ++looked;
          }
        } catch (const std::exception&) {
        }
      }
    });
  for (auto& thread : threads) thread.join();
  std::printf("looked %ld\nwaited %ld\npaused %ld\n", looked.load(), waited.load(), paused.load());
  return 0;
}

// One address: an opener that connects as fast as the hub takes it, and a keeper that sends each
// connection a request every 4.5 s and gives up those the hub has closed. Apart, so that a
// connect the hub is slow to take does not hold up the keeping.
struct Holder {
  net::io_context io;
  std::mutex lock;
  std::list<tcp::socket> open;
};

int holding(std::uint16_t port, Clock::time_point end, int addresses) {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  ::setrlimit(RLIMIT_NOFILE, &limit);
  std::atomic<long> held{0}, most{0};
  const std::string request =
      "GET /phone.css HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  std::vector<std::unique_ptr<Holder>> holders;
  std::vector<std::thread> threads;
  for (int a = 0; a < addresses; ++a) {
    Holder& h = *holders.emplace_back(std::make_unique<Holder>());
    threads.emplace_back([&, a] {
      while (Clock::now() < end) {
        boost::system::error_code error;
        tcp::socket socket(h.io);
        socket.open(tcp::v4(), error);
        if (!error) socket.bind(tcp::endpoint(net::ip::make_address(address(a)), 0), error);
        if (!error) socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), error);
        if (!error) net::write(socket, net::buffer(request), error);
        if (error) {
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          continue;
        }
        socket.non_blocking(true);
        std::lock_guard guard(h.lock);
        h.open.push_back(std::move(socket));
        long now = ++held;
        for (long m = most; now > m && !most.compare_exchange_weak(m, now);) {
        }
      }
    });
    threads.emplace_back([&] {
      for (auto keepAt = Clock::now(); Clock::now() < end;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const bool keep = Clock::now() >= keepAt;
        if (keep) keepAt += std::chrono::milliseconds(4500);
        std::lock_guard guard(h.lock);
        for (auto s = h.open.begin(); s != h.open.end();) {
          char buffer[4096];
          boost::system::error_code e;
          s->read_some(net::buffer(buffer), e);
          if (e == net::error::would_block) e = {};
          if (!e && keep) net::write(*s, net::buffer(request), e);
          if (e) {
            s = h.open.erase(s);
            --held;
          } else {
            ++s;
          }
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::printf("held %ld\n", most.load());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string what = argv[1];
  const auto port = static_cast<std::uint16_t>(std::atoi(argv[2]));
  const auto end = Clock::now() + std::chrono::seconds(argc > 3 ? std::atoi(argv[3]) : 0);
  if (what == "guess" && argc == 4) return guessing(port, end);
  if (what == "hold" && argc == 5) return holding(port, end, std::atoi(argv[4]));
  if (what == "host" && argc == 3) {
    phones::Hub hub({.bindAddress = "127.0.0.1", .port = 0}, [] {});
    std::printf("port %s\ncode %s\npid %d\n",
                hub.address().substr(hub.address().rfind(':') + 1).c_str(), hub.roomCode().c_str(),
                static_cast<int>(::getpid()));
    std::fflush(stdout);
    std::this_thread::sleep_until(Clock::now() + std::chrono::seconds(std::atoi(argv[2])));
    return 0;
  }
  return 2;
}
