#include "virtual_display.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <sstream>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

constexpr int startLimitMs = 10000;

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height) {
  int numberPipe[2];
  if (pipe(numberPipe) != 0) return;
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  std::string fd = std::to_string(numberPipe[1]);
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test killed on its time limit takes its server along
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
  if (connection_) XCloseDisplay(connection_);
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

namespace {

// The pid a window's client gave in _NET_WM_PID, or -1.
long pidOf(Display* display, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  Atom property = XInternAtom(display, "_NET_WM_PID", False);
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      type == XA_CARDINAL && format == 32 && count == 1)
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

void findWindows(Display* display, Window under, const std::string& title, std::optional<pid_t> of,
                 std::vector<unsigned long>& found) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, under, &root, &parent, &children, &count)) return;
  for (unsigned i = 0; i < count; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (name == title && (!of || pidOf(display, children[i]) == *of))
        found.push_back(children[i]);
      XFree(name);
    }
    findWindows(display, children[i], title, of, found);
  }
  if (children) XFree(children);
}

}  // namespace

std::vector<unsigned long> VirtualDisplay::windowsNamed(const std::string& title,
                                                        std::optional<pid_t> of) const {
  std::vector<unsigned long> windows;
  if (connection()) findWindows(connection_, DefaultRootWindow(connection_), title, of, windows);
  return windows;
}

_XDisplay* VirtualDisplay::connection() const {
  if (!connection_) {
    // A window that is gone makes a request fail; that is an answer here, not the end.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    connection_ = XOpenDisplay(name_.c_str());
  }
  return connection_;
}

std::optional<Picture> VirtualDisplay::screenshot(unsigned long window,
                                                  std::optional<Area> part) const {
  if (!connection()) return std::nullopt;
  if (!part) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(connection_, window, &attributes)) return std::nullopt;
    part = Area{0, 0, attributes.width, attributes.height};
  }
  XImage* image =
      XGetImage(connection_, window, part->x, part->y, static_cast<unsigned>(part->width),
                static_cast<unsigned>(part->height), AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  Picture picture{part->width, part->height, {}};
  picture.pixels.reserve(static_cast<std::size_t>(part->width * part->height));
  bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
  for (int y = 0; y < part->height; ++y) {
    auto* row = reinterpret_cast<const std::uint32_t*>(image->data + y * image->bytes_per_line);
    for (int x = 0; x < part->width; ++x)
      picture.pixels.push_back(
          (plain ? row[x] : static_cast<std::uint32_t>(XGetPixel(image, x, y))) & 0xFFFFFF);
  }
  XDestroyImage(image);
  return picture;
}

void VirtualDisplay::pressKeys(unsigned long window, const std::string& keys) const {
  std::string id = std::to_string(window);
  run("xdotool windowfocus --sync " + id + " key --delay 20 " + keys);
}

void VirtualDisplay::typeText(unsigned long window, const std::string& text) const {
  std::string id = std::to_string(window);
  run("xdotool windowfocus --sync " + id + " type --delay 20 '" + text + "'");
}

bool VirtualDisplay::pressKeyNow(const std::string& key) const {
  if (!connection()) return false;
  KeyCode code = XKeysymToKeycode(connection_, XStringToKeysym(key.c_str()));
  if (code == 0) return false;
  XTestFakeKeyEvent(connection_, code, True, CurrentTime);
  XTestFakeKeyEvent(connection_, code, False, CurrentTime);
  XFlush(connection_);
  return true;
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

std::optional<Area> VirtualDisplay::placeOf(unsigned long window) const {
  XWindowAttributes attributes;
  if (!connection() || !XGetWindowAttributes(connection_, window, &attributes)) return std::nullopt;
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(connection_, window, DefaultRootWindow(connection_), 0, 0, &x, &y, &child);
  return Area{x, y, attributes.width, attributes.height};
}

void VirtualDisplay::resize(unsigned long window, int width, int height) const {
  if (!connection()) return;
  XResizeWindow(connection_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(connection_);
}
