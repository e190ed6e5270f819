#include "virtual_display.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <sstream>

namespace {

constexpr int startLimitMs = 10000;

std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The fields of an XWD header that a 24-bit ZPixmap needs; the header is big-endian.
struct XwdHeader {
  std::uint32_t headerSize, format, width, height, byteOrder, bitsPerPixel, bytesPerLine,
      colourCount;
};

std::optional<Picture> parseXwd(const std::string& file) {
  constexpr std::size_t colourEntry = 12;
  if (file.size() < 100) return std::nullopt;
  auto field = [&](int index) { return bigEndian32(file, static_cast<std::size_t>(index) * 4); };
  XwdHeader h{field(0), field(2), field(4), field(5), field(7), field(11), field(12), field(19)};
  if (h.format != 2 || h.bitsPerPixel != 32) return std::nullopt;
  std::size_t start = h.headerSize + h.colourCount * colourEntry;
  if (file.size() < start + static_cast<std::size_t>(h.bytesPerLine) * h.height)
    return std::nullopt;
  Picture picture{static_cast<int>(h.width), static_cast<int>(h.height), {}};
  picture.pixels.reserve(static_cast<std::size_t>(h.width) * h.height);
  for (std::uint32_t y = 0; y < h.height; ++y)
    for (std::uint32_t x = 0; x < h.width; ++x) {
      std::size_t at = start + static_cast<std::size_t>(y) * h.bytesPerLine + x * 4;
      std::uint32_t value = bigEndian32(file, at);
      if (h.byteOrder == 0)  // least significant byte first
        value = __builtin_bswap32(value);
      picture.pixels.push_back(value & 0xFFFFFF);
    }
  return picture;
}

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
  int numberPipe[2];
  if (pipe(numberPipe) != 0) return;
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::string fd = std::to_string(numberPipe[1]);
  pid_ = fork();
  if (pid_ == 0) {
    close(numberPipe[0]);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(numberPipe[1]);
  // Xvfb finds a free display number itself and writes it once it takes connections.
  std::string number;
  pollfd in{numberPipe[0], POLLIN, 0};
  char c;
  while (poll(&in, 1, startLimitMs) == 1 && read(numberPipe[0], &c, 1) == 1 && c != '\n')
    number += c;
  close(numberPipe[0]);
  if (!number.empty()) name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::string VirtualDisplay::run(const std::string& command) const {
  std::string output;
  FILE* pipe = popen(("DISPLAY=" + name_ + " " + command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return output;
  std::array<char, 65536> buffer;
  for (std::size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
    output.append(buffer.data(), n);
  pclose(pipe);
  return output;
}

std::vector<unsigned long> VirtualDisplay::windowsNamed(const std::string& title) const {
  std::istringstream ids(run("xdotool search --name '^" + title + "$'"));
  std::vector<unsigned long> windows;
  for (unsigned long id; ids >> id;) windows.push_back(id);
  return windows;
}

std::optional<Picture> VirtualDisplay::screenshot(unsigned long window) const {
  return parseXwd(run("xwd -silent -id " + std::to_string(window)));
}

void VirtualDisplay::pressKeys(unsigned long window, const std::string& keys) const {
  std::string id = std::to_string(window);
  run("xdotool windowfocus --sync " + id + " key --delay 20 " + keys);
}

void VirtualDisplay::typeText(unsigned long window, const std::string& text) const {
  std::string id = std::to_string(window);
  run("xdotool windowfocus --sync " + id + " type --delay 20 '" + text + "'");
}

bool VirtualDisplay::closeWindow(unsigned long window) const {
  Display* display = XOpenDisplay(name_.c_str());
  if (!display) return false;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return sent != 0;
}
