// The window and what it shows: the picture scaled crisply into the letterbox of
// a resizable window, full screen on request.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "linux_host/canvas.h"
#include "linux_host/window_layout.h"
#include "pc/picture.h"

namespace host {

struct WindowSettings {
  bool square_pixels = false;
  int scale = 0;  // 0: the largest whole multiple that fits the display
  bool fullscreen = false;
};

class WindowPresenter {
 public:
  // Opens the window with a black picture; null when it cannot.
  static std::unique_ptr<WindowPresenter> Open(const WindowSettings& settings);
  ~WindowPresenter();
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // Shows `image`; on the GPU path this waits for the display's vsync.
  void Show(const pc::IndexedImage& image);
  // Draws the last image again, after the window changed size or was uncovered.
  void Redraw();
  void ToggleFullscreen();
  // Hides the pointer while it is over the picture in full screen; window coordinates.
  void PointerMovedTo(int x, int y);

  // The display's refresh period, or nothing when it does not say.
  std::optional<std::uint64_t> RefreshIntervalNs() const;

 private:
  WindowPresenter(SDL_Window* window, std::unique_ptr<Canvas> canvas, bool square_pixels);
  void Draw(bool repaint);
  bool Fullscreen() const;
  void UpdatePointer(int x, int y);

  SDL_Window* window_;
  std::unique_ptr<Canvas> canvas_;
  bool square_pixels_;
  std::optional<pc::IndexedImage> image_;
  Rect picture_rect_{};  // in drawable pixels
  bool pointer_hidden_ = false;
};

}  // namespace host
