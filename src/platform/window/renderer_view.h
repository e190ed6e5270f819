#pragma once
// The picture through SDL's renderer, on the graphics card: the mode in a texture that takes only
// the changed cells, enlarged by whole pixels into a second texture where the scale is not whole,
// and smoothed from there to the window's size, so that every pixel stays sharp.
#include <memory>
#include <vector>

#include "platform/side_panel.h"
#include "platform/window/window_layout.h"
#include "platform/window/window_view.h"

class RendererView : public WindowView {
 public:
  // SDL's first renderer for the window (the one SDL_RENDER_DRIVER names, if set), or null.
  static std::unique_ptr<RendererView> make(SDL_Window* window);
  ~RendererView() override;
  RendererView(const RendererView&) = delete;
  RendererView& operator=(const RendererView&) = delete;

  // The renderer draws on the processor after all: SDL's own software one, or OpenGL that Mesa
  // draws in software (llvmpipe and its kin).
  bool drawsInSoftware() const;

  void relayout() override;
  void expose() override {}
  void show(const Pixel* pixels, const std::vector<CellRun>& changed) override;
  bool handle(const SDL_Event& event) override;
  void showPanel(const std::vector<Pixel>& pixels) override;

 private:
  explicit RendererView(SDL_Renderer* renderer) : renderer_(renderer) {}
  bool makeTextures();
  void upload(const Pixel* pixels, const std::vector<CellRun>& changed);
  void enlarge(const std::vector<CellRun>& changed);
  void drawPanel();

  SDL_Renderer* renderer_;
  SDL_Texture* mode_ = nullptr;      // the 720x400 picture
  SDL_Texture* enlarged_ = nullptr;  // enlarged by whole pixels, where the scale is not whole
  Area picture_;                     // where the picture stands in the window's pixels
  Prescale prescale_;
  bool laidOut_ = false;
  bool uploaded_ = false;  // the mode texture holds the whole picture
  bool enlargedValid_ = false;
  const std::vector<Pixel>* panelPixels_ = nullptr;  // the phones' panel, once there is one
  SDL_Texture* panel_ = nullptr;                     // its pixels, uploaded
  bool panelUploaded_ = false;
  Area panelArea_;  // where it stands in the window's pixels; empty where there is no room
};
