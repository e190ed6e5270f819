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
  picture_ = pictureArea(surface_->w, surface_->h);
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
  if (whole) rects_.assign(1, {0, 0, surface_->w, surface_->h});  // the black around as well
  send(rects_);
}

// A surface that SDL made invalid meanwhile is made again, and drawn whole, at the next show.
void SurfaceView::send(const std::vector<SDL_Rect>& rects) {
  if (rects.empty()) return;
  if (staging_)
    for (SDL_Rect rect : rects) SDL_BlitSurface(staging_, &rect, surface_, &rect);
  if (SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size())) != 0)
    laidOut_ = false;
}
