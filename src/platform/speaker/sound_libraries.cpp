#include "platform/speaker/sound_libraries.h"

#include <dlfcn.h>

namespace {

// Fills `functions` from the library of `soname`: false, and the library let go, when something
// is missing.
template <class Functions, class Fill>
bool load(const char* soname, Functions& functions, Fill fill) {
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  if (fill(library, functions)) return true;
  dlclose(library);
  return false;
}

template <class Pointer>
bool take(void* library, const char* name, Pointer& pointer) {
  pointer = reinterpret_cast<Pointer>(dlsym(library, name));
  return pointer != nullptr;
}

#define LH_TAKE(name) &&take(library, #name, functions.name)

}  // namespace

// The sonames of the libraries the build compiled against (libpulse0, libsdl2-2.0-0).
const PulseLibrary* pulseLibrary() {
  static const PulseLibrary* loaded = [] {
    static PulseLibrary functions;
    bool complete = load("libpulse.so.0", functions, [](void* library, PulseLibrary& functions) {
      return true LH_PULSE_FUNCTIONS(LH_TAKE);
    });
    return complete ? &functions : nullptr;
  }();
  return loaded;
}

const SdlAudioLibrary* sdlAudioLibrary() {
  static const SdlAudioLibrary* loaded = [] {
    static SdlAudioLibrary functions;
    bool complete =
        load("libSDL2-2.0.so.0", functions, [](void* library, SdlAudioLibrary& functions) {
          return true LH_SDL_AUDIO_FUNCTIONS(LH_TAKE);
        });
    return complete ? &functions : nullptr;
  }();
  return loaded;
}
