/*
 * Shows palette pictures in an SDL window through a vsynced renderer. Show converts the picture
 * into a streaming texture, and Draw scales that into the letterbox: directly when it fits a whole
 * number of times, otherwise by way of a second texture enlarged by whole factors and then
 * smoothed. Textures are kept between draws and rebuilt when the sizes they depend on change. The
 * letterbox of the last draw also decides whether the pointer is hidden.
 */
#include "pc/host/window_presenter.h"

#include <array>

namespace pc {
namespace {

constexpr Size kGraphicsSize{320, 200};
constexpr char kWindowTitle[] = "intro";

// The scale mode applies when the texture is copied from: nearest keeps the picture's pixels hard,
// linear smooths the enlarged copy. Returns null when SDL cannot create it, which callers check.
SDL_Texture* CreateTexture(SDL_Renderer* renderer, Size size, int access,
                           SDL_ScaleMode scale_mode) {
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, size.width, size.height);
  if (texture != nullptr) SDL_SetTextureScaleMode(texture, scale_mode);
  return texture;
}

// Clears the caller's pointer too, so that the null checks elsewhere see the texture as gone and a
// second call does nothing.
void DestroyTexture(SDL_Texture*& texture) {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  texture = nullptr;
}

}  // namespace

std::unique_ptr<WindowPresenter> WindowPresenter::Open(const WindowSettings& settings,
                                                       std::string& error) {
  // Stands in for the usable area when SDL cannot report one.
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  const Size size = WindowSize(DisplayShape(kGraphicsSize, settings.square_pixels),
                               Size{usable.w, usable.h}, settings.scale);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
  if (window == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  // Render targets are only needed for the smoothed enlargement, so a renderer without that
  // request is still tried.
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) {
    // Read before the window is destroyed, as further SDL calls may replace the message.
    error = SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  std::unique_ptr<WindowPresenter> presenter(
      new WindowPresenter(window, renderer, settings.square_pixels));
  presenter->Draw();
  return presenter;
}

WindowPresenter::WindowPresenter(SDL_Window* window, SDL_Renderer* renderer, bool square_pixels)
    : window_(window), renderer_(renderer), square_pixels_(square_pixels) {}

WindowPresenter::~WindowPresenter() {
  // Textures go before their renderer, which would free them itself and leave these pointers
  // dangling; the renderer goes before its window.
  DestroyTexture(pre_scaled_texture_);
  DestroyTexture(image_texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

void WindowPresenter::Show(const IndexedImage& image) {
  Upload(image);
  Draw();
}

void WindowPresenter::Redraw() {
  Draw();
}

void WindowPresenter::Upload(const IndexedImage& image) {
  const Size size{image.width, image.height};
  // The enlarged texture goes too, since its size comes from the image's. Draw compares only the
  // factor and would keep a texture of the wrong size if the new picture had the same one.
  if (image_texture_ == nullptr || size != image_size_) {
    DestroyTexture(image_texture_);
    DestroyTexture(pre_scaled_texture_);
    image_size_ = size;
    image_texture_ =
        CreateTexture(renderer_, size, SDL_TEXTUREACCESS_STREAMING, SDL_ScaleModeNearest);
    // Draw then shows black, and the next Show tries again because the pointer is null.
    if (image_texture_ == nullptr) return;
  }
  // Each palette entry is packed once into opaque ARGB, so a pixel costs one lookup: red 255,
  // green 128, blue 0 becomes 0xFFFF8000.
  std::array<std::uint32_t, 256> colours;
  for (int i = 0; i < 256; ++i) {
    colours[i] = 0xFF000000u | (std::uint32_t{image.palette[i * 3]} << 16) |
                 (std::uint32_t{image.palette[i * 3 + 1]} << 8) | image.palette[i * 3 + 2];
  }
  pixels_.resize(image.pixels.size());
  for (std::size_t i = 0; i < image.pixels.size(); ++i) pixels_[i] = colours[image.pixels[i]];
  // The last argument is the row length in bytes: 1280 for a picture 320 wide.
  SDL_UpdateTexture(image_texture_, nullptr, pixels_.data(),
                    image.width * static_cast<int>(sizeof(std::uint32_t)));
}

void WindowPresenter::Draw() {
  Size drawable;
  SDL_GetRendererOutputSize(renderer_, &drawable.width, &drawable.height);
  SDL_Texture* source = image_texture_;
  if (source != nullptr) {
    picture_rect_ = LetterboxRect(drawable, DisplayShape(image_size_, square_pixels_));
    const Size factor =
        PreScaleFactor(image_size_, Size{picture_rect_.width, picture_rect_.height});
    // A 320x200 picture in 960x600 is exactly 3 by 3 and stays crisp when copied directly. In
    // 1024x768 the factors are also 3 by 3, but 960x600 falls short, so the enlarged copy is
    // smoothed over the rest.
    const bool whole_multiple = picture_rect_.width == image_size_.width * factor.width &&
                                picture_rect_.height == image_size_.height * factor.height;
    if (!whole_multiple && SDL_RenderTargetSupported(renderer_)) {
      // Resizing the window within the same factors keeps the texture.
      if (pre_scaled_texture_ == nullptr || factor != pre_scale_) {
        DestroyTexture(pre_scaled_texture_);
        pre_scale_ = factor;
        pre_scaled_texture_ = CreateTexture(
            renderer_, Size{image_size_.width * factor.width, image_size_.height * factor.height},
            SDL_TEXTUREACCESS_TARGET, SDL_ScaleModeLinear);
      }
      // If the texture or the switch of target fails, source stays the plain picture, stretched
      // with hard pixels.
      if (pre_scaled_texture_ != nullptr &&
          SDL_SetRenderTarget(renderer_, pre_scaled_texture_) == 0) {
        // Filled on every draw, because the picture may have changed since the last one.
        SDL_RenderCopy(renderer_, image_texture_, nullptr, nullptr);
        // Drawing must return to the window before the clear and the present below.
        SDL_SetRenderTarget(renderer_, nullptr);
        source = pre_scaled_texture_;
      }
    }
  }
  // Blackens the whole output, which makes the letterbox bars and, without a picture, the black
  // window.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (source != nullptr) {
    const SDL_Rect destination{picture_rect_.x, picture_rect_.y, picture_rect_.width,
                               picture_rect_.height};
    SDL_RenderCopy(renderer_, source, nullptr, &destination);
  }
  SDL_RenderPresent(renderer_);
  int x = 0;
  int y = 0;
  // The picture may have moved or changed size under a resting pointer, which sends no event of
  // its own.
  SDL_GetMouseState(&x, &y);
  UpdatePointer(x, y);
}

bool WindowPresenter::Fullscreen() const {
  // SDL's desktop full-screen flag includes this bit, so the test covers the mode that
  // ToggleFullscreen sets.
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowPresenter::ToggleFullscreen() {
  SDL_SetWindowFullscreen(window_, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void WindowPresenter::PointerMovedTo(int x, int y) {
  UpdatePointer(x, y);
}

void WindowPresenter::UpdatePointer(int x, int y) {
  // The picture is placed in drawable pixels, the pointer in window coordinates;
  // they differ on high-DPI displays.
  Size window;
  Size drawable;
  SDL_GetWindowSize(window_, &window.width, &window.height);
  SDL_GetRendererOutputSize(renderer_, &drawable.width, &drawable.height);
  // A window without size would divide by zero.
  if (window.width > 0 && window.height > 0) {
    x = x * drawable.width / window.width;
    y = y * drawable.height / window.height;
  }
  const bool hide = Fullscreen() && image_texture_ != nullptr && picture_rect_.Contains(x, y);
  // SDL is told only when the state changes, not on every movement.
  if (hide != pointer_hidden_) {
    SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
    pointer_hidden_ = hide;
  }
}

std::optional<std::uint64_t> WindowPresenter::RefreshIntervalNs() const {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0 || mode.refresh_rate <= 0) return std::nullopt;
  // Rounded to the nearest nanosecond: 59 Hz gives 16,949,153, where plain division gives
  // 16,949,152.
  return (1'000'000'000ull + mode.refresh_rate / 2) / mode.refresh_rate;
}

}  // namespace pc
