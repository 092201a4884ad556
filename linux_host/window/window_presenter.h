// The window and what it shows: the picture scaled crisply into the letterbox of
// a resizable window, full screen on request.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "linux_host/picture/picture_view.h"
#include "linux_host/window/canvas.h"
#include "linux_host/window/window_layout.h"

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

  // Shows `picture`, which differs from the one shown before in the rows
  // `changed`; on the GPU path this waits for the display's vsync. The picture's
  // pixels and palette must stay in place until the next Show.
  void Show(const PictureView& picture, const RowSet& changed);
  // Draws the last picture again, after the window changed size or was uncovered.
  void Redraw();
  void ToggleFullscreen();
  // Hides the pointer while it is over the picture in full screen; window coordinates.
  void PointerMovedTo(int x, int y);

  SDL_Window* window() const { return window_; }
  // For a window destroyed from outside: lets go of it without destroying it again.
  void ForgetWindow() { window_ = nullptr; }

  // The display's refresh period, or nothing when it does not say.
  std::optional<std::uint64_t> RefreshIntervalNs() const;

 private:
  WindowPresenter(SDL_Window* window, std::unique_ptr<Canvas> canvas, bool square_pixels);
  void Draw(const RowSet& changed, bool repaint);
  Size LayoutArea(Size drawable);
  bool Fullscreen() const;
  void UpdatePointer(int x, int y);

  SDL_Window* window_;
  std::unique_ptr<Canvas> canvas_;
  bool square_pixels_;
  std::optional<PictureView> picture_;
  Size drawable_{};      // the canvas's size at the last Draw
  Size area_{};          // where the picture is laid out, in drawable pixels
  Rect picture_rect_{};  // in drawable pixels
  bool pointer_hidden_ = false;
};

}  // namespace host
