#include "platform/terminal/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool openStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one: every lower one is open.
    int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null != fd) {
      if (null >= 0) close(null);
      return false;
    }
  }
  return true;
}
