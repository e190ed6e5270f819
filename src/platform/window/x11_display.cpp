#include "platform/window/x11_display.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int lostConnectionStatus = 1;
int lostConnectionFd = -1;
XErrorHandler xlibErrors = nullptr;  // Xlib's own: it tells the error and ends the program
bool errorsForgiven = false;

Display* x11DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

// The window that `of` names in its _NET_SUPPORTING_WM_CHECK; None when it names none.
Window checkWindow(Display* display, Window of, Atom check) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window named = None;
  if (XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_WINDOW && format == 32 && count == 1)
    named = *reinterpret_cast<Window*>(data);
  if (data) XFree(data);
  return named;
}

// Xlib ends the program when this returns, so it does not.
int lostConnection(Display*) {
  constexpr char line[] = "letterhutsels: de verbinding met het grafische scherm is verbroken\n";
  if (lostConnectionFd >= 0) [[maybe_unused]]
    auto written = write(lostConnectionFd, line, sizeof line - 1);
  _exit(lostConnectionStatus);
}

int onError(Display* display, XErrorEvent* error) {
  return errorsForgiven ? 0 : xlibErrors(display, error);
}

}  // namespace

bool mayRenderDirectly(SDL_Window* window) {
  Display* display = x11DisplayOf(window);
  if (!display) return true;
  int opcode = 0, event = 0, error = 0;
  return XQueryExtension(display, "DRI3", &opcode, &event, &error) ||
         XQueryExtension(display, "DRI2", &opcode, &event, &error);
}

bool windowManaged(SDL_Window* window) {
  Display* display = x11DisplayOf(window);
  if (!display) return true;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  // A window manager that died leaves its property behind, naming a window that is gone.
  XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Window named = checkWindow(display, DefaultRootWindow(display), check);
  bool managed = named != None && checkWindow(display, named, check) == named;
  XSync(display, False);
  XSetErrorHandler(before);
  return managed;
}

void endOnLostConnection(int errorFd) {
  lostConnectionFd = errorFd;
  XSetIOErrorHandler(lostConnection);
}

void watchErrors() {
  XErrorHandler before = XSetErrorHandler(onError);
  if (before != onError) xlibErrors = before;  // a window opened again keeps Xlib's own
  errorsForgiven = false;
}

void forgiveErrors() {
  errorsForgiven = true;
}
