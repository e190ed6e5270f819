#include "platform/window/drawing_choice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/window/renderer_view.h"
#include "platform/window/surface_view.h"
#include "platform/window/x11_display.h"

namespace {

const char* setByUser(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

bool named(const char* value, std::string_view name) {
  return std::string_view(value).size() == name.size() &&
         std::equal(name.begin(), name.end(), value,
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); });
}

// Drawing into the window's pixels: without this, SDL would make them a texture of an OpenGL
// renderer of its own (the user may still ask for that).
std::unique_ptr<WindowView> surfaceView(SDL_Window* window) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return std::make_unique<SurfaceView>(window);
}

}  // namespace

bool softwareRasteriser(std::string_view glRenderer) {
  std::string name(glRenderer);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::string_view rasteriser : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (name.find(rasteriser) != std::string::npos) return true;
  return false;
}

std::unique_ptr<WindowView> makeView(SDL_Window* window) {
  if (const char* asked = setByUser(SDL_HINT_RENDER_DRIVER)) {
    if (named(asked, "software")) return surfaceView(window);
    return RendererView::make(window);
  }
  if (setByUser("LIBGL_ALWAYS_SOFTWARE") || !mayRenderDirectly(window)) return surfaceView(window);
  auto renderer = RendererView::make(window);
  if (!renderer || renderer->drawsInSoftware()) return surfaceView(window);
  return renderer;
}
