#pragma once
// The picture drawn by the processor straight into the window's own pixels (SDL's window surface,
// which the X server takes through shared memory): each changed cell is scaled and sent alone, and
// nothing of OpenGL is loaded. For a machine whose graphics are drawn in software anyway, where
// the renderer would scale and send the whole window for a blinking cursor.
#include <memory>
#include <optional>
#include <vector>

#include "platform/raster/sharp_scale.h"
#include "platform/side_panel.h"
#include "platform/window/window_layout.h"
#include "platform/window/window_view.h"

class SurfaceView : public WindowView {
 public:
  explicit SurfaceView(SDL_Window* window) : window_(window) {}
  ~SurfaceView() override;
  SurfaceView(const SurfaceView&) = delete;
  SurfaceView& operator=(const SurfaceView&) = delete;

  void relayout() override { laidOut_ = false; }
  void expose() override { exposed_ = true; }
  void show(const Pixel* pixels, const std::vector<CellRun>& changed) override;
  void showPanel(const std::vector<Pixel>& pixels) override;

 private:
  bool layOut();
  Pixel* target(int& pitch);
  void send(const std::vector<SDL_Rect>& rects);
  void drawPanel();

  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;  // the window's, while its size lasts
  SDL_Surface* staging_ = nullptr;  // ours, where the window's pixels are not 0xXXRRGGBB
  Area picture_;
  std::optional<SharpScale> scale_;
  bool laidOut_ = false, drawn_ = false, exposed_ = false;
  std::vector<SDL_Rect> rects_;
  const std::vector<Pixel>* panelPixels_ = nullptr;  // the phones' panel, once there is one
  Area panelArea_;  // where it stands in the window's pixels; empty where there is no room
  bool panelDrawn_ = false;
};
