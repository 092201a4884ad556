// The GPU path: the picture goes into a texture, is repeated a whole number of
// times into a second texture (nearest neighbour), and that one is scaled
// smoothly into the letterbox; presented on the display's vsync.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "linux_host/picture/picture_scaler.h"
#include "linux_host/window/canvas.h"

namespace host {
namespace {

constexpr unsigned kGlRenderer = 0x1F01;

// Mesa's software rasterisers (as under Xvfb or on a machine without a GPU)
// spend a whole core on what the surface path does in a fraction of a millisecond.
bool DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if (std::strcmp(info.name, "software") == 0) return true;
  if (SDL_GL_GetCurrentContext() == nullptr) return false;
  using GetString = const unsigned char* (*)(unsigned);
  const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return false;
  const auto* name = reinterpret_cast<const char*>(get_string(kGlRenderer));
  if (name == nullptr) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (std::strstr(name, software) != nullptr) return true;
  }
  return false;
}

SDL_Texture* CreateTexture(SDL_Renderer* renderer, Size size, int access,
                           SDL_ScaleMode scale_mode) {
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, size.width, size.height);
  if (texture != nullptr) SDL_SetTextureScaleMode(texture, scale_mode);
  return texture;
}

void DestroyTexture(SDL_Texture*& texture) {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  texture = nullptr;
}

class RendererCanvas final : public Canvas {
 public:
  explicit RendererCanvas(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~RendererCanvas() override {
    DestroyTexture(pre_scaled_texture_);
    DestroyTexture(image_texture_);
    SDL_DestroyRenderer(renderer_);
  }
  RendererCanvas(const RendererCanvas&) = delete;
  RendererCanvas& operator=(const RendererCanvas&) = delete;

  Size DrawableSize() override {
    Size size;
    SDL_GetRendererOutputSize(renderer_, &size.width, &size.height);
    return size;
  }

  void Draw(const PictureView* picture, const RowSet& changed, Rect place, bool repaint) override {
    SDL_Texture* source = picture != nullptr ? Upload(*picture, changed, repaint) : nullptr;
    if (source != nullptr) source = PreScale(source, Size{place.width, place.height});
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (source != nullptr) {
      const SDL_Rect destination{place.x, place.y, place.width, place.height};
      SDL_RenderCopy(renderer_, source, nullptr, &destination);
    }
    SDL_RenderPresent(renderer_);
  }

 private:
  // The picture's texture, with the rows that changed (all of them after a new
  // size or palette, or on `all`) converted and uploaded.
  SDL_Texture* Upload(const PictureView& picture, const RowSet& changed, bool all) {
    if (image_texture_ == nullptr || picture.size != image_size_) {
      DestroyTexture(image_texture_);
      DestroyTexture(pre_scaled_texture_);
      image_size_ = picture.size;
      image_texture_ =
          CreateTexture(renderer_, picture.size, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest);
      if (image_texture_ == nullptr) return nullptr;
      pixels_ = std::vector<std::uint32_t>(static_cast<std::size_t>(picture.size.width) *
                                           picture.size.height);
      all = true;
    }
    if (*picture.palette != palette_) {
      palette_ = *picture.palette;
      for (int i = 0; i < 256; ++i) {
        colours_[i] = 0xFF000000u | (std::uint32_t{palette_[i * 3]} << 16) |
                      (std::uint32_t{palette_[i * 3 + 1]} << 8) | palette_[i * 3 + 2];
      }
      all = true;
    }
    int first = picture.size.height;
    int end = 0;
    for (int y = 0; y < picture.size.height; ++y) {
      if (!all && !changed.test(y)) continue;
      const std::size_t start = static_cast<std::size_t>(y) * picture.size.width;
      for (std::size_t i = start; i < start + picture.size.width; ++i) {
        pixels_[i] = colours_[picture.pixels[i]];
      }
      first = std::min(first, y);
      end = y + 1;
    }
    if (first < end) {
      const SDL_Rect rows{0, first, picture.size.width, end - first};
      const int pitch = picture.size.width * static_cast<int>(sizeof(std::uint32_t));
      SDL_UpdateTexture(image_texture_, &rows,
                        &pixels_[static_cast<std::size_t>(first) * picture.size.width], pitch);
    }
    return image_texture_;
  }

  // The texture to scale into `destination`: the image itself when that is a whole
  // multiple of it (nearest neighbour is exact then), else its pre-scaled copy.
  SDL_Texture* PreScale(SDL_Texture* image, Size destination) {
    const Size factor = PreScaleFactor(image_size_, destination);
    const Size pre_scaled{image_size_.width * factor.width, image_size_.height * factor.height};
    if (pre_scaled == destination || !SDL_RenderTargetSupported(renderer_)) return image;
    if (pre_scaled_texture_ == nullptr || factor != pre_scale_) {
      DestroyTexture(pre_scaled_texture_);
      pre_scale_ = factor;
      pre_scaled_texture_ =
          CreateTexture(renderer_, pre_scaled, SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear);
    }
    if (pre_scaled_texture_ == nullptr ||
        SDL_SetRenderTarget(renderer_, pre_scaled_texture_) != 0) {
      return image;
    }
    SDL_RenderCopy(renderer_, image, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    return pre_scaled_texture_;
  }

  SDL_Renderer* renderer_;
  Size image_size_{};
  SDL_Texture* image_texture_ = nullptr;
  SDL_Texture* pre_scaled_texture_ = nullptr;
  Size pre_scale_{};
  std::vector<std::uint32_t> pixels_;  // the picture in ARGB, as uploaded
  std::array<std::uint8_t, 256 * 3> palette_{};
  std::array<std::uint32_t, 256> colours_{};
};

}  // namespace

bool HasGpu() {
#ifdef __linux__
  // Direct rendering devices, or the proprietary NVIDIA driver's.
  std::error_code error;
  return std::filesystem::exists("/dev/dri", error) ||
         std::filesystem::exists("/dev/nvidiactl", error);
#else
  return true;
#endif
}

std::unique_ptr<Canvas> MakeRendererCanvas(SDL_Renderer* renderer) {
  if (DrawsInSoftware(renderer)) {
    SDL_DestroyRenderer(renderer);
    return nullptr;
  }
  return std::make_unique<RendererCanvas>(renderer);
}

}  // namespace host
