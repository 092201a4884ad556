// What the window draws on: the GPU through an SDL renderer, presented on vsync,
// or the window's own surface, drawn by the CPU where the picture changed.
#pragma once

#include <SDL2/SDL.h>

#include <memory>

#include "linux_host/picture/picture_view.h"
#include "linux_host/window/window_layout.h"

namespace host {

class Canvas {
 public:
  virtual ~Canvas() = default;
  // The size to lay the picture out in, in pixels of the display.
  virtual Size DrawableSize() = 0;
  // Shows `picture` (or black when null) at `place` on a black background.
  // `repaint` asks for the whole window; otherwise `picture` is the successor of
  // the previous one at the same place, differing in the rows `changed`.
  virtual void Draw(const PictureView* picture, const RowSet& changed, Rect place,
                    bool repaint) = 0;
};

// Whether the machine has a GPU at all; without one, GL draws in software, and
// finding that out by making a renderer costs more time than the start-up allows.
bool HasGpu();
// The GPU path; null when `renderer` draws in software, where the surface path
// costs a small part of the CPU time. Takes `renderer` over either way.
std::unique_ptr<Canvas> MakeRendererCanvas(SDL_Renderer* renderer);
// The CPU path on a local X server, through memory shared with it; null on other
// displays or when the server does not share memory.
std::unique_ptr<Canvas> MakeShmCanvas(SDL_Window* window);
// The CPU path elsewhere, through SDL's surface; null when the window has none.
std::unique_ptr<Canvas> MakeSurfaceCanvas(SDL_Window* window);

}  // namespace host
