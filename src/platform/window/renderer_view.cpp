#include "platform/window/renderer_view.h"

#include <SDL_opengl.h>

#include <cstring>

#include "platform/window/drawing_choice.h"

namespace {

SDL_Rect modeRect(const CellRun& run) {
  return {run.column * cellWidth, run.row * cellHeight, run.count * cellWidth, cellHeight};
}

}  // namespace

std::unique_ptr<RendererView> RendererView::make(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) return nullptr;
  std::unique_ptr<RendererView> view(new RendererView(renderer));
  if (!view->makeTextures()) return nullptr;
  return view;
}

RendererView::~RendererView() {
  if (panel_) SDL_DestroyTexture(panel_);
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  if (mode_) SDL_DestroyTexture(mode_);
  SDL_DestroyRenderer(renderer_);
}

bool RendererView::drawsInSoftware() const {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  // The renderer's context is the current one on this thread.
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = getString ? getString(GL_RENDERER) : nullptr;
  return name && softwareRasteriser(reinterpret_cast<const char*>(name));
}

bool RendererView::makeTextures() {
  if (mode_) SDL_DestroyTexture(mode_);
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  enlarged_ = nullptr;
  mode_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                            modeWidth, modeHeight);
  if (!mode_) return false;
  SDL_SetTextureScaleMode(mode_, SDL_ScaleModeNearest);
  uploaded_ = laidOut_ = false;
  return true;
}

// A new window size: the picture's place, and the enlarged copy at its new size.
void RendererView::relayout() {
  laidOut_ = true;
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SideBySide placed = pictureAndPanel(width, height, panelPixels_ ? sidePanelColumns : 0);
  picture_ = placed.picture;
  panelArea_ = placed.panel;
  Prescale prescale = prescaleFor(picture_);
  if (enlarged_ && prescale.across == prescale_.across && prescale.down == prescale_.down) return;
  prescale_ = prescale;
  if (enlarged_) SDL_DestroyTexture(enlarged_);
  enlarged_ = nullptr;
  enlargedValid_ = false;
  if (prescale_.whole) return;
  enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                modeWidth * prescale_.across, modeHeight * prescale_.down);
  if (enlarged_)
    SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
  else
    prescale_.whole = true;  // a renderer without targets: nearest neighbour alone
}

// Uploads the changed cells and draws the window whole: after a present the renderer's back
// buffer holds nothing that can be kept, but on the graphics card that is one quad.
void RendererView::show(const Pixel* pixels, const std::vector<CellRun>& changed) {
  if (!laidOut_) relayout();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (pixels) {
    upload(pixels, changed);
    enlarge(changed);
    SDL_Rect area{picture_.x, picture_.y, picture_.width, picture_.height};
    SDL_RenderCopy(renderer_, prescale_.whole ? mode_ : enlarged_, nullptr, &area);
  }
  if (panelPixels_ && panelArea_.width > 0) drawPanel();
  SDL_RenderPresent(renderer_);
}

void RendererView::showPanel(const std::vector<Pixel>& pixels) {
  if (!panelPixels_) laidOut_ = false;  // the picture moves aside
  panelPixels_ = &pixels;
  panelUploaded_ = false;
}

// The panel's texture is made when it is first shown, and again after the device was lost.
void RendererView::drawPanel() {
  constexpr int width = sidePanelColumns * cellWidth;
  if (!panel_) {
    panel_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width,
                               modeHeight);
    if (!panel_) return;
    SDL_SetTextureScaleMode(panel_, SDL_ScaleModeLinear);
    panelUploaded_ = false;
  }
  if (!panelUploaded_)
    SDL_UpdateTexture(panel_, nullptr, panelPixels_->data(),
                      width * static_cast<int>(sizeof(Pixel)));
  panelUploaded_ = true;
  SDL_Rect area{panelArea_.x, panelArea_.y, panelArea_.width, panelArea_.height};
  SDL_RenderCopy(renderer_, panel_, nullptr, &area);
}

void RendererView::upload(const Pixel* pixels, const std::vector<CellRun>& changed) {
  constexpr int pitch = modeWidth * static_cast<int>(sizeof(Pixel));
  if (!uploaded_) {
    SDL_UpdateTexture(mode_, nullptr, pixels, pitch);
    uploaded_ = true;
    enlargedValid_ = false;
    return;
  }
  for (const CellRun& run : changed) {
    SDL_Rect rect = modeRect(run);
    SDL_UpdateTexture(mode_, &rect, &pixels[cellOffset(run.row * screenColumns + run.column)],
                      pitch);
  }
}

// Brings the enlarged copy up to date: the changed cells, or all of it when it was lost.
void RendererView::enlarge(const std::vector<CellRun>& changed) {
  if (prescale_.whole) return;
  SDL_SetRenderTarget(renderer_, enlarged_);
  if (!enlargedValid_) {
    SDL_RenderCopy(renderer_, mode_, nullptr, nullptr);
  } else {
    for (const CellRun& run : changed) {
      SDL_Rect from = modeRect(run);
      SDL_Rect to{from.x * prescale_.across, from.y * prescale_.down, from.w * prescale_.across,
                  from.h * prescale_.down};
      SDL_RenderCopy(renderer_, mode_, &from, &to);
    }
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  enlargedValid_ = true;
}

bool RendererView::handle(const SDL_Event& event) {
  if (event.type == SDL_RENDER_TARGETS_RESET) enlargedValid_ = false;
  if (event.type != SDL_RENDER_DEVICE_RESET) return true;
  mode_ = enlarged_ = panel_ = nullptr;  // gone with the device
  return makeTextures();
}
