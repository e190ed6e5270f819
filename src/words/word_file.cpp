/*
 * Reads a list's bytes through POSIX calls and hands them to readWords, turning a failed open or
 * read into a refusal; also cuts a path down to the name shown.
 */
#include "words/word_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string reasonOf(int error) {
  switch (error) {
    case ENOENT:
      return "het bestaat niet";
    case EACCES:
    case EPERM:
      return "geen toegang";
    case EISDIR:
      return "het is een map";
    default:
      return std::strerror(error);
  }
}

WordReading refused(const std::string& why) {
  WordReading reading;
  reading.refusal = why;
  return reading;
}

}  // namespace

WordReading readWordFile(const std::string& path) {
  // Not blocking: a pipe or a device with no writer gives no word rather than a wait.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return refused("kan niet worden gelezen: " + reasonOf(errno));
  struct stat status {};
  // A directory opens read-only without error, so it is caught here, before the first read.
  if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    close(fd);
    return refused("kan niet worden gelezen: " + reasonOf(EISDIR));
  }
  std::string bytes;
  char buffer[65536];
  // Ends once past maxWordListBytes, enough for readWords to refuse the size.
  while (bytes.size() <= maxWordListBytes) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      // close may overwrite errno, so it is saved first.
      int error = errno;
      close(fd);
      return refused("kan niet worden gelezen: " + reasonOf(error));
    }
    // End of file, or EAGAIN from a pipe with nothing ready: the bytes so far are the list.
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return readWords(bytes);
}

std::string wordFileName(const std::string& path) {
  std::string name = path;
  while (name.size() > 1 && name.back() == '/') name.pop_back();
  auto slash = name.rfind('/');
  // "lists/week/" gives "week"; "/" stays "/".
  return slash == std::string::npos || name.size() == 1 ? name : name.substr(slash + 1);
}
