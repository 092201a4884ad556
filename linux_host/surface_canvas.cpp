// The CPU path: the picture is scaled by PictureScaler into the window's own
// surface, and only the rows that changed are sent to the display.
#include <cstdint>
#include <vector>

#include "linux_host/canvas.h"
#include "linux_host/picture_scaler.h"

namespace host {
namespace {

// The scaled picture stays in scaled_ from one draw to the next, and the last surface size and
// picture place are kept to tell when a draw of only the changed rows is not enough.
class SurfaceCanvas final : public Canvas {
 public:
  explicit SurfaceCanvas(SDL_Window* window) : window_(window) {}

  Size DrawableSize() override {
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    return surface != nullptr ? Size{surface->w, surface->h} : Size{};
  }

  void Draw(const pc::IndexedImage* image, Rect picture, bool repaint) override {
    // Fetched again for each draw, because SDL invalidates the surface when the window is resized.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    const Size surface_size{surface->w, surface->h};
    // After a new size or place, old pixels would remain outside the changed rows, so everything
    // is drawn again. picture_ must be set before Copy, which takes its position and width from
    // there.
    if (surface_size != surface_size_ || picture != picture_) {
      surface_size_ = surface_size;
      picture_ = picture;
      repaint = true;
    }
    if (repaint) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    RowSpan rows;
    if (image != nullptr && picture.width > 0 && picture.height > 0) {
      rows = scaler_.Scale(*image, Size{picture.width, picture.height}, scaled_, repaint);
    }
    if (!rows.empty()) Copy(surface, rows);
    if (repaint) {
      SDL_UpdateWindowSurface(window_);
    } else if (!rows.empty()) {
      // Rows count from the picture's top: first 10 and end 15 in a picture at y 40 give y 50 and
      // height 5.
      const SDL_Rect changed{picture.x, picture.y + rows.first, picture.width,
                             rows.end - rows.first};
      SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
    }
  }

 private:
  void Copy(SDL_Surface* surface, RowSpan rows) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    // Nothing is clipped here, so the picture must lie inside the surface. The pitch can exceed
    // the visible row's bytes, hence the step by pitch for y and by pixel size for x.
    auto* target = static_cast<std::uint8_t*>(surface->pixels) +
                   static_cast<std::ptrdiff_t>(picture_.y + rows.first) * surface->pitch +
                   static_cast<std::ptrdiff_t>(picture_.x) * surface->format->BytesPerPixel;
    const int pitch = picture_.width * static_cast<int>(sizeof(std::uint32_t));
    SDL_ConvertPixels(picture_.width, rows.end - rows.first, SDL_PIXELFORMAT_ARGB8888,
                      &scaled_[static_cast<std::size_t>(rows.first) * picture_.width], pitch,
                      surface->format->format, target, surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  }

  SDL_Window* window_;
  PictureScaler scaler_;
  std::vector<std::uint32_t> scaled_;
  Size surface_size_{};
  Rect picture_{};
};

}  // namespace

std::unique_ptr<Canvas> MakeSurfaceCanvas(SDL_Window* window) {
  // SDL would otherwise put the surface on a GPU texture again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // This first call creates the surface, so the hint has to be set before it.
  if (SDL_GetWindowSurface(window) == nullptr) return nullptr;
  return std::make_unique<SurfaceCanvas>(window);
}

}  // namespace host
