// The floor under the window's CPU time: a window as large as the intro's, and
// for each frame at 70.086 Hz only what any window showing the scroller must do:
// one wake on the clock, the band's changed rows scaled (PictureScaler, as the
// intro's window does), one XShmPutImage of those rows and a flush. With --sync
// it waits for the X server after each put, as SDL's own surface update does.
// window_bench.py runs it beside the intro. A key in the window ends it.
//
// Usage: window_floor [--sync] [WIDTHxHEIGHT]   (default 960x720)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "linux_host/picture/picture_scaler.h"

namespace {

constexpr long kFrameNs = 14'268'124;  // 359,200 dots at 25.175 MHz
constexpr int kBandTop = 185;
constexpr int kBandRows = 8;

struct Options {
  bool sync = false;
  host::Size size{960, 720};
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--sync") {
      options.sync = true;
    } else if (std::sscanf(argv[i], "%dx%d", &options.size.width, &options.size.height) != 2 ||
               options.size.width <= 0 || options.size.height <= 0) {
      std::fprintf(stderr, "usage: window_floor [--sync] [WIDTHxHEIGHT]\n");
      return false;
    }
  }
  return true;
}

void AddNanoseconds(timespec& time, long ns) {
  time.tv_nsec += ns;
  while (time.tv_nsec >= 1'000'000'000) {
    time.tv_nsec -= 1'000'000'000;
    ++time.tv_sec;
  }
}

// The band moves two pixels to the left and a new column comes in on the right.
void ScrollBand(std::vector<std::uint8_t>& pixels, std::uint64_t frame, host::RowSet& changed) {
  for (int y = kBandTop; y < kBandTop + kBandRows; ++y) {
    std::uint8_t* row = &pixels[static_cast<std::size_t>(y) * 320];
    std::memmove(row, row + 2, 318);
    const bool lit = ((frame + static_cast<std::uint64_t>(y)) / 3) % 2 == 0;
    row[318] = 0;
    row[319] = lit ? static_cast<std::uint8_t>(240 + y - kBandTop) : 0;
    changed.set(static_cast<std::size_t>(y));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || XShmQueryExtension(display) != True) {
    std::fprintf(stderr, "window_floor: no X display with shared memory\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const auto width = static_cast<unsigned>(options.size.width);
  const auto height = static_cast<unsigned>(options.size.height);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width,
                                            height, 0, 0, BlackPixel(display, screen));
  XStoreName(display, window, "window_floor");
  XSelectInput(display, window, KeyPressMask);
  XMapWindow(display, window);
  XGCValues values{};
  values.graphics_exposures = False;
  const GC gc = XCreateGC(display, window, GCGraphicsExposures, &values);

  XShmSegmentInfo segment{};
  XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
                                  static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap,
                                  nullptr, &segment, width, height);
  segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                         IPC_CREAT | 0600);
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  shmctl(segment.shmid, IPC_RMID, nullptr);
  XShmAttach(display, &segment);
  XSync(display, False);

  std::vector<std::uint8_t> pixels(320 * 200, 0);
  std::array<std::uint8_t, 256 * 3> palette{};
  for (int i = 0; i < 256; ++i) {
    palette[static_cast<std::size_t>(i) * 3] = static_cast<std::uint8_t>(i);
    palette[static_cast<std::size_t>(i) * 3 + 1] = static_cast<std::uint8_t>(255 - i);
    palette[static_cast<std::size_t>(i) * 3 + 2] = 128;
  }
  const host::PictureView picture{host::Size{320, 200}, pixels.data(), &palette};
  host::PictureScaler scaler(host::PixelLayout{16, 8, 0, 0});
  auto* target = reinterpret_cast<std::uint8_t*>(image->data);
  scaler.Scale(picture, host::RowSet{}, true, options.size, target, image->bytes_per_line);
  XShmPutImage(display, window, gc, image, 0, 0, 0, 0, width, height, False);

  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (std::uint64_t frame = 0;; ++frame) {
    AddNanoseconds(next, kFrameNs);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    host::RowSet changed;
    ScrollBand(pixels, frame, changed);
    const host::RowSpan rows =
        scaler.Scale(picture, changed, false, options.size, target, image->bytes_per_line);
    XShmPutImage(display, window, gc, image, 0, rows.first, 0, rows.first, width,
                 static_cast<unsigned>(rows.end - rows.first), False);
    if (options.sync) {
      XSync(display, False);
    } else {
      XFlush(display);
    }
    while (XEventsQueued(display, QueuedAlready) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == KeyPress) {
        XShmDetach(display, &segment);
        XCloseDisplay(display);
        shmdt(segment.shmaddr);
        return 0;
      }
    }
  }
}
