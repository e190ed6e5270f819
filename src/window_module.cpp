// The window as the module that letterhutsels opens for --window: SDL's and X11's libraries come
// with it, and with nothing else.
#include "platform/window_module.h"
#include "platform/window/window_backend.h"

#include <type_traits>

extern "C" PlatformBackend* letterhutselsWindow(ToneSink& speaker) {
  return new WindowBackend(speaker);
}

// The entry's type is the one the program calls it by.
static_assert(std::is_same_v<decltype(&letterhutselsWindow), WindowModuleEntry>);
