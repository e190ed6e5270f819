#include "buzz_races.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_phone.h"

namespace phones {
namespace {

using namespace std::chrono_literals;

}  // namespace

// A phone's thread: answers the hub's pings, and presses when told to.
struct BuzzRaces::Phone {
  std::atomic<Clock::rep> pressAt{0};  // steady-clock ticks of the next press, 0 for none
  std::atomic<bool> ready{false}, stop{false};
  std::thread thread;

  Phone(const NetLab& lab, std::size_t which, std::uint16_t port, const std::string& code,
        bool doctored) {
    const double offsetMs = which == 1 ? 31415.9 : -2718.3;  // clocks far apart
    const double earlierMs = doctored ? 250 : 0;
    thread = lab.inNamespace(which, [this, port, code, which, offsetMs, doctored, earlierMs] {
      PhoneOptions options;
      options.address = NetLab::hubAddress;
      options.clockOffsetMs = offsetMs;
      options.doctoredPongs = doctored ? 4 : 0;
      TestPhone phone(port, options);
      phone.send("join " + code + " " + std::to_string(which));
      phone.receive("seat", 5s);
      ready = true;
      while (!stop) {
        Clock::rep at = pressAt;
        if (at != 0 && Clock::now().time_since_epoch().count() >= at) {
          pressAt = 0;
          double pressedMs =
              std::chrono::duration<double, std::milli>(Clock::duration(at)).count() + offsetMs -
              earlierMs;
          char stamp[32];
          std::snprintf(stamp, sizeof stamp, "%.3f", pressedMs);
          phone.send(std::string("buzz ") + stamp);
        }
        phone.receive(1ms);
      }
    });
  }
  ~Phone() {
    stop = true;
    thread.join();
  }
};

BuzzRaces::BuzzRaces(const NetLab& lab, std::function<void()> wake, bool doctored) {
  std::thread hubThread = lab.inNamespace(0, [this, &wake] {
    hub_ = std::make_unique<Hub>(HubOptions{.bindAddress = NetLab::hubAddress, .port = 0},
                                 std::move(wake));
  });
  hubThread.join();
  const std::string& address = hub_->address();
  auto port = static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
  for (std::size_t i = 0; i < 2; ++i)
    phones_[i] = std::make_unique<Phone>(lab, i + 1, port, hub_->roomCode(), doctored && i == 1);
  auto end = Clock::now() + 10s;
  while (!(phones_[0]->ready && phones_[1]->ready) && Clock::now() < end)
    std::this_thread::sleep_for(10ms);
  if (!(phones_[0]->ready && phones_[1]->ready))
    throw std::runtime_error("the phones did not reach the hub over the lab's links");
  std::this_thread::sleep_for(1500ms);  // the quick pings: each phone's clock is known
}

BuzzRaces::~BuzzRaces() {
  for (auto& phone : phones_) phone.reset();
  hub_.reset();
}

void BuzzRaces::pressAt(std::size_t which, Clock::time_point at) {
  phones_[which]->pressAt = at.time_since_epoch().count();
}

BuzzRaces::Tally BuzzRaces::run(int count, std::chrono::milliseconds gap,
                                std::optional<std::size_t> firstPhone) {
  Tally tally;
  for (int race = 0; race < count; ++race) {
    Phase phase;
    phase.screen = Phase::Screen::round;
    phase.players = 2;
    phase.buzzOpen = true;
    phase.round = ++round_;
    phase.points = 30;
    hub_->publish(phase);
    const int first = static_cast<int>(firstPhone.value_or(random_() % 2));
    const Clock::time_point start = Clock::now() + 20ms + std::chrono::milliseconds(random_() % 20);
    pressAt(first, start);
    pressAt(1 - first, start + gap);
    std::vector<std::string> keys;
    auto end = start + 1s;
    while (keys.empty() && Clock::now() < end) {
      std::this_thread::sleep_for(1ms);
      hub_->takeKeys(keys);
    }
    if (!keys.empty())
      tally.decidedMs.push_back(
          std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (keys.empty())
      ++tally.undecided;
    else if (keys.front() == std::to_string(first + 1))
      ++tally.right;
    else
      ++tally.wrong;
    // The round goes on without a buzz while the later press and the pings arrive.
    phase.buzzOpen = false;
    hub_->publish(phase);
    std::this_thread::sleep_for(std::chrono::milliseconds(60 + random_() % 40));
  }
  return tally;
}

}  // namespace phones
