#pragma once
// The window in a module of its own, opened only for --window, so that the terminal maps none of
// SDL's, X11's or Wayland's libraries. It lies beside the program in the build tree, and in the
// game's private library folder once installed.
#include <memory>
#include <string>

#include "platform/platform_backend.h"

// The module's one entry: a new window backend whose tones go to `speaker`.
inline constexpr const char* windowModuleEntry = "letterhutselsWindow";
using WindowModuleEntry = PlatformBackend* (*)(ToneSink& speaker);

// The window backend from the module; null when the module cannot be opened, and `why` says why.
std::unique_ptr<PlatformBackend> openWindowModule(ToneSink& speaker, std::string& why);
