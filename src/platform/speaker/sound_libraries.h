#pragma once
// The sound systems' libraries, opened by the speaker's keeper when it first needs one rather
// than mapped at the program's start: a terminal's start then waits for none of libpulse's or
// SDL's libraries, and maps SDL (with its X11 and Wayland libraries) only where its audio
// drivers are the ones to serve.
#include <SDL.h>
#include <pulse/pulseaudio.h>

// clang-format off
#define LH_PULSE_FUNCTIONS(F)      \
  F(pa_context_connect)            \
  F(pa_context_disconnect)         \
  F(pa_context_get_state)          \
  F(pa_context_new_with_proplist)  \
  F(pa_context_set_state_callback) \
  F(pa_context_unref)              \
  F(pa_mainloop_dispatch)          \
  F(pa_mainloop_free)              \
  F(pa_mainloop_get_api)           \
  F(pa_mainloop_new)               \
  F(pa_mainloop_poll)              \
  F(pa_mainloop_prepare)           \
  F(pa_mainloop_wakeup)            \
  F(pa_operation_unref)            \
  F(pa_proplist_free)              \
  F(pa_proplist_new)               \
  F(pa_proplist_sets)              \
  F(pa_stream_connect_playback)    \
  F(pa_stream_disconnect)          \
  F(pa_stream_drain)               \
  F(pa_stream_get_state)           \
  F(pa_stream_new)                 \
  F(pa_stream_set_state_callback)  \
  F(pa_stream_set_write_callback)  \
  F(pa_stream_unref)               \
  F(pa_stream_write)

#define LH_SDL_AUDIO_FUNCTIONS(F) \
  F(SDL_CloseAudioDevice)         \
  F(SDL_GetAudioDeviceStatus)     \
  F(SDL_InitSubSystem)            \
  F(SDL_LogSetOutputFunction)     \
  F(SDL_OpenAudioDevice)          \
  F(SDL_PauseAudioDevice)         \
  F(SDL_QuitSubSystem)            \
  F(SDL_SetHint)                  \
  F(SDL_SetHintWithPriority)      \
  F(SDL_TLSCleanup)
// clang-format on

#define LH_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;

// Each holds the library's functions under their own names, all of them or none.
struct PulseLibrary {
  LH_PULSE_FUNCTIONS(LH_FUNCTION_POINTER)
};
struct SdlAudioLibrary {
  LH_SDL_AUDIO_FUNCTIONS(LH_FUNCTION_POINTER)
};

#undef LH_FUNCTION_POINTER

// Opened on the first call and kept to the process's end; null where the library or one of its
// functions is missing.
const PulseLibrary* pulseLibrary();
const SdlAudioLibrary* sdlAudioLibrary();
