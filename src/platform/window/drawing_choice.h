#pragma once
// How the window is drawn. With a graphics card, SDL's accelerated renderer; where OpenGL would
// be drawn in software (an X server without direct rendering, Mesa's llvmpipe, softpipe or
// swrast) or there is no accelerated renderer, the processor draws into the window's own pixels
// and nothing of OpenGL or LLVM is loaded. SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION,
// when the user sets them, decide instead.
#include <SDL.h>

#include <memory>
#include <string_view>

#include "platform/window/window_view.h"

// The view for `window`; null when none can be made.
std::unique_ptr<WindowView> makeView(SDL_Window* window);

// Whether an OpenGL renderer string (GL_RENDERER) names a rasteriser that runs on the processor.
bool softwareRasteriser(std::string_view glRenderer);
