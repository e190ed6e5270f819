#pragma once
// What puts the picture in the window: SDL's renderer on the graphics card (renderer_view.h), or
// the processor into the window's own pixels (surface_view.h) where there is no graphics card to
// speak of. Either brings the window up to the page's picture by the cells that changed.
#include <SDL.h>

#include <vector>

#include "platform/raster/screen_image.h"

class WindowView {
 public:
  virtual ~WindowView() = default;

  // The window has a new size: the next show lays the picture out for it and draws it whole.
  virtual void relayout() = 0;
  // The window lost what it showed (uncovered, say): the next show shows it all again.
  virtual void expose() = 0;
  // Brings the window up to `pixels` (modeWidth x modeHeight; null before the first page: black),
  // where the cells in `changed` are new since the last show.
  virtual void show(const Pixel* pixels, const std::vector<CellRun>& changed) = 0;
  // An event of the renderer's (its device or targets lost); false when the view cannot go on.
  virtual bool handle(const SDL_Event&) { return true; }
  // The phones' panel (sidePanelColumns x 25 cells of pixels, row by row) to stand beside the
  // picture where the window is wider than 4:3; the next show lays both out. The view that draws
  // on the processor shows the picture alone.
  virtual void showPanel(const std::vector<Pixel>& /*pixels*/) {}
};
