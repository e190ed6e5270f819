#pragma once
// A small network of its own for the fairness test and benchmark: one network namespace for the
// hub and one for each phone, each phone's link to the hub through a VDE switch and a wirefilter
// that delays every packet, in each direction, by its own amount ("3+1U": 3 +- 1 ms, uniform).
// Needs root, `ip`, vde_switch and wirefilter; everything it makes goes again with it, and what
// an earlier run killed midway left behind goes at the next start.
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace phones {

class NetLab {
 public:
  // Why a lab cannot be made here, or nullopt when it can.
  static std::optional<std::string> unavailable();

  // One phone per delay; throws std::runtime_error when a step fails.
  explicit NetLab(const std::vector<std::string>& delays);
  ~NetLab();
  NetLab(const NetLab&) = delete;
  NetLab& operator=(const NetLab&) = delete;

  static constexpr const char* hubAddress = "10.77.0.1";
  // Runs `work` on a new thread in the hub's namespace (0) or a phone's (1, 2, ...): what it
  // opens is on that network.
  std::thread inNamespace(std::size_t which, std::function<void()> work) const;

 private:
  void run(const std::string& command);
  void tearDown();
  std::string prefix_;  // of the namespaces' names and the folder of sockets and pid files
  std::vector<std::string> namespaces_;
  std::vector<std::string> pidFiles_;
};

}  // namespace phones
