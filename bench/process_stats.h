#pragma once
// What /proc tells of a process: the CPU time it used and its memory.
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

// CPU seconds (user + system) used so far, from a /proc/.../stat file: a process's with all its
// threads, or one thread's.
inline double cpuSeconds(const std::string& statFile) {
  std::ifstream stat(statFile);
  std::string line;
  std::getline(stat, line);
  std::istringstream fields(line.substr(line.rfind(')') + 2));  // past "pid (name) "
  std::string field;
  for (int i = 3; i < 14; ++i) fields >> field;  // state .. cmajflt: fields 3-13
  long user = 0, system = 0;
  fields >> user >> system;
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// A field of /proc/<process>/status in kB (VmHWM, VmRSS), or -1; `process` is a pid or "self".
inline long statusKb(const std::string& process, std::string_view field) {
  std::ifstream status("/proc/" + process + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
      return std::stol(line.substr(field.size() + 1));
  return -1;
}
