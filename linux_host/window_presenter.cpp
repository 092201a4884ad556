/*
 * Opens an SDL window and keeps one picture letterboxed in it. Open picks the canvas once: one on
 * an accelerated vsynced renderer if that works, else one on the window's surface; every later
 * draw goes through it. Show keeps a copy of the picture so that Redraw can repeat it. Each draw
 * places the picture afresh and then judges the pointer again, because the picture may have moved
 * under a pointer that stood still.
 */
#include "linux_host/window_presenter.h"

namespace host {
namespace {

constexpr Size kGraphicsSize{320, 200};
constexpr char kWindowTitle[] = "intro";

}  // namespace

std::unique_ptr<WindowPresenter> WindowPresenter::Open(const WindowSettings& settings) {
  // Stands in for the usable area when SDL cannot report one.
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  const Size size = WindowSize(DisplayShape(kGraphicsSize, settings.square_pixels),
                               Size{usable.w, usable.h}, settings.scale);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
  if (window == nullptr) return nullptr;
  std::unique_ptr<Canvas> canvas;
  if (HasGpu()) {
    if (SDL_Renderer* renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
      canvas = MakeRendererCanvas(renderer);
    }
  }
  // Reached without a GPU, without a renderer, or when the renderer gave no canvas.
  if (!canvas) canvas = MakeSurfaceCanvas(window);
  if (!canvas) {
    // No presenter owns the window yet, so it is destroyed here.
    SDL_DestroyWindow(window);
    return nullptr;
  }
  std::unique_ptr<WindowPresenter> presenter(
      new WindowPresenter(window, std::move(canvas), settings.square_pixels));
  presenter->Draw(true);
  return presenter;
}

WindowPresenter::WindowPresenter(SDL_Window* window, std::unique_ptr<Canvas> canvas,
                                 bool square_pixels)
    : window_(window), canvas_(std::move(canvas)), square_pixels_(square_pixels) {}

WindowPresenter::~WindowPresenter() {
  // The canvas draws on the window, so it must go first; left to the member's own destruction, it
  // would outlive the window.
  canvas_.reset();
  SDL_DestroyWindow(window_);
}

void WindowPresenter::Show(const pc::IndexedImage& image) {
  // Must be compared before image_ is overwritten; a first picture counts as a new size and forces
  // a repaint.
  const bool same_size = image_ && image_->width == image.width && image_->height == image.height;
  image_ = image;
  Draw(!same_size);
}

void WindowPresenter::Redraw() {
  Draw(true);
}

void WindowPresenter::Draw(bool repaint) {
  if (image_) {
    picture_rect_ = LetterboxRect(
        canvas_->DrawableSize(), DisplayShape(Size{image_->width, image_->height}, square_pixels_));
  }
  canvas_->Draw(image_ ? &*image_ : nullptr, picture_rect_, repaint);
  int x = 0;
  int y = 0;
  SDL_GetMouseState(&x, &y);
  UpdatePointer(x, y);
}

bool WindowPresenter::Fullscreen() const {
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
  SDL_GetWindowSize(window_, &window.width, &window.height);
  const Size drawable = canvas_->DrawableSize();
  // A window without size would divide by zero. With a 640-wide window on 1280 drawable pixels, x
  // = 100 becomes 200.
  if (window.width > 0 && window.height > 0) {
    x = x * drawable.width / window.width;
    y = y * drawable.height / window.height;
  }
  const bool hide = Fullscreen() && image_ && picture_rect_.Contains(x, y);
  if (hide != pointer_hidden_) {
    SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
    pointer_hidden_ = hide;
  }
}

std::optional<std::uint64_t> WindowPresenter::RefreshIntervalNs() const {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0 || mode.refresh_rate <= 0) return std::nullopt;
  // Half the rate is added to round to the nearest nanosecond: 60 Hz gives 16,666,667, not
  // 16,666,666.
  return (1'000'000'000ull + mode.refresh_rate / 2) / mode.refresh_rate;
}

}  // namespace host
