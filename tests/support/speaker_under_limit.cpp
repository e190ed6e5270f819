// The speaker under a limit on address space, in a process of its own: `speaker_under_limit ROOM`
// leaves ROOM bytes of address space beyond what the process has mapped when it starts, opens the
// speaker and plays a note, then tells descriptor 3 and waits for an answer there before it closes
// the speaker and lifts the limit; it exits with 0 when the program went on. A fresh process,
// because one that has run threads keeps their stacks for its next ones, which would then start
// without the room the limit leaves.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/speaker/speaker.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  auto room = static_cast<rlim_t>(std::strtoull(argv[1], nullptr, 10));
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  rlim_t size = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  rlimit before{};
  getrlimit(RLIMIT_AS, &before);
  rlimit limit{size + room, before.rlim_max};
  if (setrlimit(RLIMIT_AS, &limit) != 0) return 2;

  Speaker speaker;
  speaker.open();
  speaker.play(Speaker::Clock::now(), 440, 0.05);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // time for a device to open
  char step = 0;
  if (write(3, &step, 1) != 1 || read(3, &step, 1) != 1) return 2;
  speaker.close();
  // What runs at the end (a sanitizer's leak check) has room again.
  setrlimit(RLIMIT_AS, &before);
  return 0;
}
