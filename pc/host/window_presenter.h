// The window and what it shows: the picture scaled crisply into the letterbox,
// presented on the display's vsync.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/host/window_layout.h"
#include "pc/picture.h"

namespace pc {

struct WindowSettings {
  bool square_pixels = false;
  int scale = 0;  // 0: the largest whole multiple that fits the display
  bool fullscreen = false;
};

class WindowPresenter {
 public:
  // Opens the window with a black picture; the SDL error when it cannot.
  static std::unique_ptr<WindowPresenter> Open(const WindowSettings& settings, std::string& error);
  ~WindowPresenter();
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // Shows `image` from the next vsync on; waits for that vsync where the display has one.
  void Show(const IndexedImage& image);
  // Draws the last image again, after the window changed size or was uncovered.
  void Redraw();
  void ToggleFullscreen();
  // Hides the pointer while it is over the picture in full screen; window coordinates.
  void PointerMovedTo(int x, int y);

  std::uint32_t window_id() const { return SDL_GetWindowID(window_); }
  // The display's refresh period, or nothing when it does not say.
  std::optional<std::uint64_t> RefreshIntervalNs() const;

 private:
  WindowPresenter(SDL_Window* window, SDL_Renderer* renderer, bool square_pixels);
  void Upload(const IndexedImage& image);
  void Draw();
  bool Fullscreen() const;
  void UpdatePointer(int x, int y);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  bool square_pixels_;
  Size image_size_{};
  SDL_Texture* image_texture_ = nullptr;       // the picture, nearest-neighbour
  SDL_Texture* pre_scaled_texture_ = nullptr;  // whole multiples of it, smoothed to the letterbox
  Size pre_scale_{};
  Rect picture_rect_{};  // in drawable pixels
  bool pointer_hidden_ = false;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace pc
