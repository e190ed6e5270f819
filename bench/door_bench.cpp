// The phones' door against guests without the code: how long 254 addresses would need to guess
// the typed code, how soon phones get in while ten addresses hold all the connections they can
// (the hub with a desktop's 1024 descriptors), and what the page costs on the wire.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "phones/code_guard.h"
#include "phones/hub.h"
#include "phones/phone_page.h"
#include "process_stats.h"
#include "report.h"
#include "test_phone.h"

namespace {

using namespace std::chrono_literals;
using phones::Clock;

constexpr double codes = 17.0 * 17 * 17 * 17;

// phones_siege in a process of its own, read line by line ("NAME VALUE").
struct Siege {
  explicit Siege(const std::string& arguments, const std::string& shell = "")
      : pipe(popen((shell + LH_PHONES_SIEGE " " + arguments).c_str(), "r")) {}
  ~Siege() {
    if (pipe) pclose(pipe);
  }
  std::string value(const char* name) {
    char line[128];
    while (pipe && std::fgets(line, sizeof line, pipe)) {
      std::string text = line;
      if (text.starts_with(std::string(name) + " "))
        return text.substr(std::strlen(name) + 1, text.find('\n') - std::strlen(name) - 1);
    }
    return "";
  }
  long number(const char* name) { return std::atol(value(name).c_str()); }
  FILE* pipe;
};

std::uint16_t portOf(const phones::Hub& hub) {
  const std::string address = hub.address();
  return static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
}

phones::PhoneOptions from(const std::string& address) {
  phones::PhoneOptions options;
  options.from = address;
  return options;
}

// Milliseconds until `code` seats a phone from `address` (with `token`), or -1 within `limit`.
double msToJoin(std::uint16_t port, const std::string& code, const std::string& address,
                const std::string& token = "", std::chrono::seconds limit = 5s,
                std::string* seatFrame = nullptr) {
  const auto start = Clock::now();
  while (Clock::now() - start < limit) {
    try {
      phones::TestPhone phone(port, from(address));
      phone.send("join " + code + " 0" + (token.empty() ? "" : " " + token));
      if (auto seat = phone.receive("seat")) {
        if (seatFrame) *seatFrame = *seat;
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      }
    } catch (const std::exception&) {
    }
  }
  return -1;
}

// The first seconds take the hub's small allowance; what follows is the rate a party lives with.
void guessing() {
  phones::Hub hub({.bindAddress = "127.0.0.1", .port = 0}, [] {});
  const std::string port = std::to_string(portOf(hub));
  const long first = Siege("guess " + port + " 5").number("looked");
  reading("254 addresses, first 5 s: typed codes looked at", static_cast<double>(first), "");
  const int seconds = 20;
  Siege steady("guess " + port + " " + std::to_string(seconds));
  std::this_thread::sleep_for(2s);
  const std::string secret = hub.joinUrl().substr(hub.joinUrl().rfind('/') + 1);
  figure("during it: a phone with the QR code joins in", msToJoin(portOf(hub), secret, "127.0.9.1"),
         "ms", 1000);
  const long looked = steady.number("looked");
  reading("254 addresses, next 20 s: typed codes looked at", static_cast<double>(looked), "");
  // None looked at is counted as one, so that the figure is never more than was seen.
  const double perSecond = static_cast<double>(std::max(looked, 1L)) / seconds;
  figure("254 addresses: expected time to guess the code", codes / 2 / perSecond / 3600, "h", 12,
         false);
}

long descriptorsOf(int pid) {
  std::error_code error;
  long count = 0;
  for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    ++count;
  return count;
}

void holding() {
  Siege host("host 30", "ulimit -n 1024 && exec ");
  const auto port = static_cast<std::uint16_t>(host.number("port"));
  const std::string code = host.value("code");
  const int pid = static_cast<int>(host.number("pid"));
  std::string seat;
  if (msToJoin(port, code, "127.0.8.1", "", 5s, &seat) < 0) {
    unmeasured("ten addresses holding all they can", "the seated phone did not join");
    return;
  }
  Siege siege("hold " + std::to_string(port) + " 24 10");
  long most = 0;
  for (int i = 0; i < 200; ++i) {  // 20 s
    std::this_thread::sleep_for(100ms);
    most = std::max(most, descriptorsOf(pid));
  }
  reading("ten addresses holding all they can: the hub's descriptors at most (of 1024)",
          static_cast<double>(most), "");
  const std::string token = phones::jsonString(seat, "token");
  figure("meanwhile a seated phone that dropped is back in",
         msToJoin(port, code, "127.0.8.1", token), "ms", 2000);
  figure("and a new phone joins in", msToJoin(port, code, "127.0.8.2"), "ms", 2000);
}

// This process once its thread `name` is there and has not run for a while: the wakeups of its
// start are not those of what follows.
ProcessSample onceAsleep(const std::string& name) {
  auto switches = [&name](const ProcessSample& sample) {
    for (const auto& [id, thread] : sample.threads)
      if (thread.name == name) return thread.switches;
    return -1L;
  };
  ProcessSample last = sampleProcess(getpid());
  for (int look = 0; look < 100; ++look) {
    std::this_thread::sleep_for(20ms);
    ProcessSample next = sampleProcess(getpid());
    if (switches(last) >= 0 && switches(next) == switches(last)) return next;
    last = std::move(next);
  }
  return last;
}

// The reveal with no phone: a new number of points every 40 ticks, which a phone would be told.
void revealToNobody() {
  phones::Hub hub({.bindAddress = "127.0.0.1", .port = 0}, [] {});
  phones::Phase phase;
  phase.screen = phones::Phase::Screen::round;
  phase.players = 2;
  phase.buzzOpen = true;
  phase.round = 1;
  const auto tick =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / 18.2065));
  ProcessSample before = onceAsleep("phones");
  auto due = Clock::now();
  for (int step = 0; step < 182; ++step, due += tick) {  // 10 s
    std::this_thread::sleep_until(due);
    phase.points = 30 - step / 40;
    hub.publish(phase);
  }
  for (const auto& thread : usageBetween(before, sampleProcess(getpid())).threads)
    if (thread.name == "phones")
      figure("hub's thread in a reveal with no phone: wakeups a second", thread.wakeupsPerSecond,
             "/s", 0);
}

void pageOnTheWire() {
  double plain = 0, zipped = 0;
  for (const phones::PageFile& file : phones::phonePage()) {
    plain += static_cast<double>(file.body.size());
    zipped += static_cast<double>(file.gzipped.size());
  }
  reading("phone page as it is", plain / 1024, "KB");
  reading("phone page gzipped, as a browser gets it", zipped / 1024, "KB");
  figure("phone page gzipped: share of its size", zipped / plain, "", 0.4);
}

}  // namespace

const RegisterBenchmark guessBenchmark("phones: guessing the typed code from 254 addresses",
                                       guessing);
const RegisterBenchmark holdBenchmark("phones: ten addresses holding the door", holding);
const RegisterBenchmark pageBenchmark("phones: the page on the wire", pageOnTheWire);
const RegisterBenchmark nobodyBenchmark("phones: a reveal with no phone", revealToNobody);
