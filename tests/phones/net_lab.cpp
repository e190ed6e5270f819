#include "net_lab.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace phones {
namespace {

namespace fs = std::filesystem;
constexpr const char* labPrefix = "lhphones-";

// Runs a command with its output dropped; true when it succeeded.
bool quietly(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool onPath(const char* program) {
  return quietly("command -v " + std::string(program));
}

std::string output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  return text;
}

void stopDaemon(const fs::path& pidFile) {
  std::ifstream in(pidFile);
  pid_t pid = 0;
  if (in >> pid && pid > 1) kill(pid, SIGTERM);
}

// What a run that was killed midway left: its namespaces and daemons, found by its process id.
void removeLeftovers() {
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
    std::string name = entry.path().filename();
    if (!name.starts_with(labPrefix)) continue;
    pid_t owner = std::atoi(name.c_str() + std::string(labPrefix).size());
    if (owner <= 0 || kill(owner, 0) == 0) continue;
    for (const auto& file : fs::directory_iterator(entry.path()))
      if (file.path().extension() == ".pid") stopDaemon(file.path());
    std::error_code ignored;
    fs::remove_all(entry.path(), ignored);
  }
  std::string list = output("ip netns list 2>/dev/null");
  std::size_t at = 0;
  while ((at = list.find(labPrefix, at)) != std::string::npos) {
    std::size_t end = list.find_first_of(" \n", at);
    std::string name = list.substr(at, end - at);
    pid_t owner = std::atoi(name.c_str() + std::string(labPrefix).size());
    if (owner > 0 && kill(owner, 0) != 0) quietly("ip netns del " + name);
    at = end;
  }
}

}  // namespace

std::optional<std::string> NetLab::unavailable() {
  if (geteuid() != 0) return "network namespaces need root";
  for (const char* program : {"ip", "vde_switch", "wirefilter"})
    if (!onPath(program)) return std::string(program) + " is not installed";
  std::string probe = std::string(labPrefix) + std::to_string(getpid()) + "-probe";
  if (!quietly("ip netns add " + probe)) return "no network namespaces can be made here";
  quietly("ip netns del " + probe);
  if (access("/dev/net/tun", R_OK | W_OK) != 0) return "no /dev/net/tun";
  return std::nullopt;
}

void NetLab::run(const std::string& command) {
  if (!quietly(command)) throw std::runtime_error("failed: " + command);
}

NetLab::NetLab(const std::vector<std::string>& delays) {
  removeLeftovers();
  const std::string id = std::string(labPrefix) + std::to_string(getpid());
  prefix_ = (fs::temp_directory_path() / id).string();
  fs::create_directories(prefix_);
  try {
    for (std::size_t i = 0; i <= delays.size(); ++i) {
      std::string ns = id + "-" + std::to_string(i);
      run("ip netns add " + ns);
      namespaces_.push_back(ns);
      std::string sw = prefix_ + "/" + std::to_string(i) + ".sw";
      std::string pid = prefix_ + "/switch" + std::to_string(i) + ".pid";
      run("ip -n " + ns + " tuntap add dev tap0 mode tap");
      run("ip netns exec " + ns + " vde_switch -s " + sw + " -t tap0 -d -p " + pid);
      pidFiles_.push_back(pid);
      run("ip -n " + ns + " addr add 10.77.0." + std::to_string(i + 1) + "/24 dev tap0");
      run("ip -n " + ns + " link set tap0 up");
      run("ip -n " + ns + " link set lo up");
      if (i == 0) continue;
      std::string filter = prefix_ + "/filter" + std::to_string(i) + ".pid";
      run("wirefilter -v " + sw + ":" + prefix_ + "/0.sw -d " + delays[i - 1] +
          " --daemon --pidfile " + filter);
      pidFiles_.push_back(filter);
    }
  } catch (...) {
    tearDown();
    throw;
  }
}

NetLab::~NetLab() {
  tearDown();
}

void NetLab::tearDown() {
  for (const std::string& pid : pidFiles_) stopDaemon(pid);
  for (const std::string& ns : namespaces_) quietly("ip netns del " + ns);
  std::error_code ignored;
  fs::remove_all(prefix_, ignored);
  pidFiles_.clear();
  namespaces_.clear();
}

std::thread NetLab::inNamespace(std::size_t which, std::function<void()> work) const {
  std::string path = "/var/run/netns/" + namespaces_.at(which);
  return std::thread([path, work = std::move(work)] {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || setns(fd, CLONE_NEWNET) != 0) throw std::runtime_error("setns " + path);
    close(fd);
    work();
  });
}

}  // namespace phones
