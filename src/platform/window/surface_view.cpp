#include "platform/window/surface_view.h"

namespace {

bool ownLayout(const SDL_Surface* surface) {
  return surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
         surface->format->Gmask == 0xFF00 && surface->format->Bmask == 0xFF;
}

}  // namespace

SurfaceView::~SurfaceView() {
  if (staging_) SDL_FreeSurface(staging_);
}

// The window's pixels at its new size, black, and the scale for its picture.
bool SurfaceView::layOut() {
  if (staging_) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  surface_ = SDL_GetWindowSurface(window_);
  if (!surface_) return false;
  if (!ownLayout(surface_)) {
    staging_ =
        SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!staging_) return false;
  }
  SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
  if (staging_) SDL_FillRect(staging_, nullptr, 0xFF000000);
  SideBySide placed =
      pictureAndPanel(surface_->w, surface_->h, panelPixels_ ? sidePanelColumns : 0);
  picture_ = placed.picture;
  panelArea_ = placed.panel;
  panelDrawn_ = false;
  Prescale prescale = prescaleFor(picture_);
  scale_.emplace(picture_.width, picture_.height, prescale.across, prescale.down);
  laidOut_ = true;
  drawn_ = false;
  return true;
}

// Where the picture's top left pixel stands in the pixels drawn into.
Pixel* SurfaceView::target(int& pitch) {
  SDL_Surface* into = staging_ ? staging_ : surface_;
  pitch = into->pitch / static_cast<int>(sizeof(Pixel));
  return static_cast<Pixel*>(into->pixels) + picture_.y * pitch + picture_.x;
}

void SurfaceView::show(const Pixel* pixels, const std::vector<CellRun>& changed) {
  bool whole = exposed_ || !laidOut_;
  if (!laidOut_ && !layOut()) return;
  exposed_ = false;
  rects_.clear();
  if (pixels) {
    int pitch = 0;
    Pixel* picture = target(pitch);
    auto drawPart = [&](PixelRect part) {
      PixelRect drawn = scale_->draw(pixels, part, picture, pitch);
      rects_.push_back({picture_.x + drawn.x, picture_.y + drawn.y, drawn.width, drawn.height});
    };
    if (!drawn_) {
      drawPart({0, 0, modeWidth, modeHeight});
      drawn_ = whole = true;
    } else {
      for (const CellRun& run : changed)
        drawPart({run.column * cellWidth, run.row * cellHeight, run.count * cellWidth, cellHeight});
    }
  }
  if (panelPixels_ && panelArea_.width > 0 && !panelDrawn_) drawPanel();
  if (whole) rects_.assign(1, {0, 0, surface_->w, surface_->h});  // the black around as well
  send(rects_);
}

void SurfaceView::showPanel(const std::vector<Pixel>& pixels) {
  if (!panelPixels_) laidOut_ = false;  // the picture moves aside
  panelPixels_ = &pixels;
  panelDrawn_ = false;
}

// The panel is drawn whole, scaled by SDL: it changes only when a seat does.
void SurfaceView::drawPanel() {
  constexpr int width = sidePanelColumns * cellWidth;
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<Pixel*>(panelPixels_->data()), width, modeHeight, 32,
      width * static_cast<int>(sizeof(Pixel)), SDL_PIXELFORMAT_ARGB8888);
  if (!from) return;
  SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
  SDL_Rect to{panelArea_.x, panelArea_.y, panelArea_.width, panelArea_.height};
  SDL_BlitScaled(from, nullptr, staging_ ? staging_ : surface_, &to);
  SDL_FreeSurface(from);
  rects_.push_back(to);
  panelDrawn_ = true;
}

// A surface that SDL made invalid meanwhile is made again, and drawn whole, at the next show.
void SurfaceView::send(const std::vector<SDL_Rect>& rects) {
  if (rects.empty()) return;
  if (staging_)
    for (SDL_Rect rect : rects) SDL_BlitSurface(staging_, &rect, surface_, &rect);
  if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0)
    laidOut_ = false;
}
