// The CPU path on a local X server: PictureScaler writes the picture into an
// image in memory shared with the X server (MIT-SHM), and only the rows that
// changed are put on the window, with no reply awaited. The server has copied a
// frame's rows long before the next frame's are written, 14 ms later; waiting
// for it each frame would cost a round trip, most of the window's CPU time.
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "linux_host/picture/picture_scaler.h"
#include "linux_host/window/canvas.h"

namespace host {
namespace {

// The X server's shared memory only works where it runs: on a local display.
bool IsLocalDisplay(Display* display) {
  const char* name = DisplayString(display);
  return name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

// The scaler's layout for a visual of 32-bit pixels with 8-bit channels.
std::optional<PixelLayout> LayoutOf(const Visual& visual) {
  const auto channel = [](unsigned long mask) -> std::optional<int> {
    if (std::popcount(mask) != 8 || (mask >> std::countr_zero(mask)) != 0xFF) return std::nullopt;
    return std::countr_zero(mask);
  };
  const std::optional<int> red = channel(visual.red_mask);
  const std::optional<int> green = channel(visual.green_mask);
  const std::optional<int> blue = channel(visual.blue_mask);
  if (!red || !green || !blue) return std::nullopt;
  return PixelLayout{*red, *green, *blue, 0};
}

bool attach_failed = false;
int OnAttachError(Display* /*display*/, XErrorEvent* /*error*/) {
  attach_failed = true;
  return 0;
}

// One image the size of the picture, shared with the X server.
class SharedImage {
 public:
  SharedImage(Display* display, Visual* visual, int depth, Size size) : display_(display) {
    image_ =
        XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment_,
                        static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
    if (image_ == nullptr || image_->bits_per_pixel != 32) return;
    segment_.shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line) * size.height,
               IPC_CREAT | 0600);
    if (segment_.shmid < 0) return;
    void* memory = shmat(segment_.shmid, nullptr, 0);
    // Removed now, the segment goes once both sides have let go of it.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void*>(-1)) return;
    segment_.shmaddr = image_->data = static_cast<char*>(memory);
    segment_.readOnly = False;
    // A server that cannot reach the segment says so with an error.
    XSync(display, False);
    attach_failed = false;
    const XErrorHandler previous = XSetErrorHandler(OnAttachError);
    XShmAttach(display, &segment_);
    XSync(display, False);
    XSetErrorHandler(previous);
    attached_ = !attach_failed;
  }
  ~SharedImage() {
    if (attached_) XShmDetach(display_, &segment_);
    if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
    if (image_ != nullptr) {
      image_->data = nullptr;
      XDestroyImage(image_);
    }
  }
  SharedImage(const SharedImage&) = delete;
  SharedImage& operator=(const SharedImage&) = delete;

  bool ok() const { return attached_; }
  XImage* image() const { return image_; }
  std::uint8_t* pixels() const { return reinterpret_cast<std::uint8_t*>(image_->data); }
  int pitch() const { return image_->bytes_per_line; }

 private:
  Display* display_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
};

class ShmCanvas final : public Canvas {
 public:
  ShmCanvas(SDL_Window* sdl_window, Display* display, Window window, Visual* visual, int depth,
            PixelLayout layout)
      : sdl_window_(sdl_window),
        display_(display),
        window_(window),
        visual_(visual),
        depth_(depth),
        scaler_(layout) {
    XGCValues values{};
    values.foreground = 0;
    values.graphics_exposures = False;
    gc_ = XCreateGC(display, window, GCForeground | GCGraphicsExposures, &values);
  }
  ~ShmCanvas() override {
    image_.reset();
    XFreeGC(display_, gc_);
  }
  ShmCanvas(const ShmCanvas&) = delete;
  ShmCanvas& operator=(const ShmCanvas&) = delete;

  // Tells whether a first image can be shared with the server at all.
  bool Works() {
    image_ = std::make_unique<SharedImage>(display_, visual_, depth_, Size{1, 1});
    const bool works = image_->ok();
    image_.reset();
    return works;
  }

  Size DrawableSize() override {
    Size size;
    SDL_GetWindowSize(sdl_window_, &size.width, &size.height);
    return size;
  }

  void Draw(const PictureView* picture, const RowSet& changed, Rect place, bool repaint) override {
    const Size window = DrawableSize();
    const bool shows = picture != nullptr && place.width > 0 && place.height > 0;
    if (place != place_ || window != window_size_) {
      place_ = place;
      window_size_ = window;
      image_.reset();
      repaint = true;
    }
    if (shows && !image_) {
      image_ =
          std::make_unique<SharedImage>(display_, visual_, depth_, Size{place.width, place.height});
    }
    if (repaint) FillAround(shows ? place : Rect{});
    if (shows && image_->ok()) {
      const RowSpan rows =
          scaler_.Scale(*picture, changed, repaint, Size{place.width, place.height},
                        image_->pixels(), image_->pitch());
      if (!rows.empty()) {
        XShmPutImage(display_, window_, gc_, image_->image(), 0, rows.first, place.x,
                     place.y + rows.first, static_cast<unsigned>(place.width),
                     static_cast<unsigned>(rows.end - rows.first), False);
      }
    }
    XFlush(display_);
  }

 private:
  // Black around `place`, or everywhere when it is empty.
  void FillAround(Rect place) {
    const int right = place.x + place.width;
    const int bottom = place.y + place.height;
    const Rect bars[] = {
        {0, 0, window_size_.width, place.y},
        {0, bottom, window_size_.width, window_size_.height - bottom},
        {0, place.y, place.x, place.height},
        {right, place.y, window_size_.width - right, place.height},
    };
    if (place.width <= 0 || place.height <= 0) {
      Fill(Rect{0, 0, window_size_.width, window_size_.height});
      return;
    }
    for (const Rect& bar : bars) Fill(bar);
  }
  void Fill(Rect rect) {
    if (rect.width <= 0 || rect.height <= 0) return;
    XFillRectangle(display_, window_, gc_, rect.x, rect.y, static_cast<unsigned>(rect.width),
                   static_cast<unsigned>(rect.height));
  }

  SDL_Window* sdl_window_;
  Display* display_;
  Window window_;
  Visual* visual_;
  int depth_;
  GC gc_;
  PictureScaler scaler_;
  std::unique_ptr<SharedImage> image_;
  Rect place_{};
  Size window_size_{};
};

}  // namespace

std::unique_ptr<Canvas> MakeShmCanvas(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return nullptr;
  }
  Display* display = info.info.x11.display;
  if (!IsLocalDisplay(display) || XShmQueryExtension(display) != True) return nullptr;
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0) return nullptr;
  const std::optional<PixelLayout> layout = LayoutOf(*attributes.visual);
  if (!layout) return nullptr;
  auto canvas = std::make_unique<ShmCanvas>(window, display, info.info.x11.window,
                                            attributes.visual, attributes.depth, *layout);
  if (!canvas->Works()) return nullptr;
  return canvas;
}

}  // namespace host
