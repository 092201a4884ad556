/*
 * Opens an SDL window, picks a canvas to draw on it and places each picture in a letterbox. Show
 * and Redraw both go through Draw, which brings the layout up to date, gives the canvas the kept
 * picture view and then checks the pointer against the new rectangle. Show passes the rows that
 * changed; Redraw passes none and asks for a full repaint. The canvas belongs to the window, so it
 * is let go before the window is destroyed.
 */
#include "linux_host/window/window_presenter.h"

#include <algorithm>

#include "linux_host/messages/program_name.h"
#include "linux_host/window/x11_watch.h"
#include "pc/picture.h"

namespace host {
namespace {

constexpr Size kGraphicsSize{pc::kGraphicsWidth, pc::kGraphicsHeight};

}  // namespace

std::unique_ptr<WindowPresenter> WindowPresenter::Open(const WindowSettings& settings) {
  // Stays in force when SDL cannot give the usable bounds, as the call's result is not looked at.
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  const Size size = WindowSize(DisplayShape(kGraphicsSize, settings.square_pixels),
                               Size{usable.w, usable.h}, settings.scale);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow(ProgramName(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
  if (window == nullptr) return nullptr;
  std::unique_ptr<Canvas> canvas;
  if (HasGpu()) {
    if (SDL_Renderer* renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
      canvas = MakeRendererCanvas(renderer);
    }
  }
  // The next two are tried in turn, each only when nothing before it gave a canvas; without a GPU
  // the renderer is not tried at all.
  if (!canvas) canvas = MakeShmCanvas(window);
  if (!canvas) canvas = MakeSurfaceCanvas(window);
  if (!canvas) {
    SDL_DestroyWindow(window);
    return nullptr;
  }
  std::unique_ptr<WindowPresenter> presenter(
      new WindowPresenter(window, std::move(canvas), settings.square_pixels));
  presenter->Draw(RowSet{}, true);
  return presenter;
}

WindowPresenter::WindowPresenter(SDL_Window* window, std::unique_ptr<Canvas> canvas,
                                 bool square_pixels)
    : window_(window), canvas_(std::move(canvas)), square_pixels_(square_pixels) {}

WindowPresenter::~WindowPresenter() {
  if (window_ == nullptr) return;
  canvas_.reset();
  SDL_DestroyWindow(window_);
}

void WindowPresenter::Show(const PictureView& picture, const RowSet& changed) {
  // The first picture, or one of another size, can move the letterbox, so the changed rows are not
  // enough and everything is repainted.
  const bool same_size = picture_ && picture_->size == picture.size;
  picture_ = picture;
  Draw(changed, !same_size);
}

void WindowPresenter::Redraw() {
  Draw(RowSet{}, true);
}

// The canvas's size, within the window's real size where the display tells it
// (in the same pixels: SDL's X11 driver knows no high-DPI scaling).
Size WindowPresenter::LayoutArea(Size drawable) {
  if (const std::optional<Size> real = X11WindowSize(window_)) {
    return Size{std::min(drawable.width, real->width), std::min(drawable.height, real->height)};
  }
  return drawable;
}

void WindowPresenter::Draw(const RowSet& changed, bool repaint) {
  // The real size is asked for only when SDL's changed or a repaint was asked for,
  // which the events that change it do.
  const Size drawable = canvas_->DrawableSize();
  if (repaint || drawable != drawable_) {
    drawable_ = drawable;
    area_ = LayoutArea(drawable);
  }
  if (picture_) picture_rect_ = LetterboxRect(area_, DisplayShape(picture_->size, square_pixels_));
  canvas_->Draw(picture_ ? &*picture_ : nullptr, changed, picture_rect_, repaint);
  int x = 0;
  int y = 0;
  // A new layout can move the picture under a pointer that is still, which no motion event would
  // tell.
  SDL_GetMouseState(&x, &y);
  UpdatePointer(x, y);
}

bool WindowPresenter::Fullscreen() const {
  // SDL_WINDOW_FULLSCREEN_DESKTOP includes this bit, so the test holds for the mode set here.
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
  if (window.width > 0 && window.height > 0) {
    // Multiplied first to keep whole-number precision: in a window 800 wide with 1600 drawable
    // pixels, x = 101 becomes 101 * 1600 / 800 = 202, where dividing first would give 0.
    x = x * drawable.width / window.width;
    y = y * drawable.height / window.height;
  }
  const bool hide = Fullscreen() && picture_ && picture_rect_.Contains(x, y);
  if (hide != pointer_hidden_) {
    SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
    pointer_hidden_ = hide;
  }
}

std::optional<std::uint64_t> WindowPresenter::RefreshIntervalNs() const {
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window_, &mode) != 0 || mode.refresh_rate <= 0) return std::nullopt;
  // Half the rate is added to round to the nearest: 60 Hz gives 1,000,000,030 / 60 = 16,666,667
  // ns, not 16,666,666.
  return (1'000'000'000ull + mode.refresh_rate / 2) / mode.refresh_rate;
}

}  // namespace host
