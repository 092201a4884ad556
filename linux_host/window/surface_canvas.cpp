// The CPU path: PictureScaler writes the picture straight into the window's own
// surface, in its pixel format, and only the rows that changed are sent to the
// display. A surface that is not 32 bits of 8-bit channels gets the scaled rows
// through a buffer and a conversion.
#include <cstdint>
#include <optional>
#include <vector>

#include "linux_host/picture/picture_scaler.h"
#include "linux_host/window/canvas.h"

namespace host {
namespace {

// The surface's own pixel layout, when the scaler can write it directly.
std::optional<PixelLayout> DirectLayout(const SDL_PixelFormat& format) {
  if (format.BytesPerPixel != 4 || format.Rloss != 0 || format.Gloss != 0 || format.Bloss != 0) {
    return std::nullopt;
  }
  return PixelLayout{format.Rshift, format.Gshift, format.Bshift, format.Amask};
}

class SurfaceCanvas final : public Canvas {
 public:
  explicit SurfaceCanvas(SDL_Window* window) : window_(window) {}

  Size DrawableSize() override {
    const SDL_Surface* surface = SDL_GetWindowSurface(window_);
    return surface != nullptr ? Size{surface->w, surface->h} : Size{};
  }

  void Draw(const PictureView* picture, const RowSet& changed, Rect place, bool repaint) override {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    const Size surface_size{surface->w, surface->h};
    if (surface_size != surface_size_ || place != place_ || surface->format->format != format_) {
      surface_size_ = surface_size;
      place_ = place;
      format_ = surface->format->format;
      direct_ = DirectLayout(*surface->format);
      scaler_ = PictureScaler(direct_.value_or(PixelLayout{}));
      converted_ = std::vector<std::uint32_t>();
      repaint = true;
    }
    if (repaint) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const bool inside = place.x >= 0 && place.y >= 0 && place.x + place.width <= surface->w &&
                        place.y + place.height <= surface->h;
    RowSpan rows;
    if (picture != nullptr && place.width > 0 && place.height > 0 && inside) {
      rows = Scale(surface, *picture, changed, repaint);
    }
    if (repaint) {
      SDL_UpdateWindowSurface(window_);
    } else if (!rows.empty()) {
      const SDL_Rect shown{place.x, place.y + rows.first, place.width, rows.end - rows.first};
      SDL_UpdateWindowSurfaceRects(window_, &shown, 1);
    }
  }

 private:
  RowSpan Scale(SDL_Surface* surface, const PictureView& picture, const RowSet& changed,
                bool repaint) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return RowSpan{};
    auto* target = static_cast<std::uint8_t*>(surface->pixels) +
                   static_cast<std::ptrdiff_t>(place_.y) * surface->pitch +
                   static_cast<std::ptrdiff_t>(place_.x) * surface->format->BytesPerPixel;
    const Size size{place_.width, place_.height};
    RowSpan rows;
    if (direct_) {
      rows = scaler_.Scale(picture, changed, repaint, size, target, surface->pitch);
    } else {
      converted_.resize(static_cast<std::size_t>(size.width) * size.height);
      const int pitch = size.width * static_cast<int>(sizeof(std::uint32_t));
      rows = scaler_.Scale(picture, changed, repaint, size,
                           reinterpret_cast<std::uint8_t*>(converted_.data()), pitch);
      if (!rows.empty()) {
        SDL_ConvertPixels(size.width, rows.end - rows.first, SDL_PIXELFORMAT_ARGB8888,
                          &converted_[static_cast<std::size_t>(rows.first) * size.width], pitch,
                          surface->format->format, target + rows.first * surface->pitch,
                          surface->pitch);
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return rows;
  }

  SDL_Window* window_;
  PictureScaler scaler_;
  std::optional<PixelLayout> direct_;
  std::vector<std::uint32_t> converted_;  // only for surfaces the scaler cannot write
  Size surface_size_{};
  Rect place_{};
  Uint32 format_ = SDL_PIXELFORMAT_UNKNOWN;
};

}  // namespace

std::unique_ptr<Canvas> MakeSurfaceCanvas(SDL_Window* window) {
  // SDL would otherwise put the surface on a GPU texture again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_GetWindowSurface(window) == nullptr) return nullptr;
  return std::make_unique<SurfaceCanvas>(window);
}

}  // namespace host
