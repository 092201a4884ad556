#include "linux_host/window/x11_watch.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "linux_host/messages/program_name.h"

namespace host {
namespace {

// Xlib's handlers are plain functions: the watch's state lives here.
struct WatchState {
  Display* display = nullptr;
  Window window = 0;
  std::atomic<bool> window_gone = false;
  XErrorHandler previous_error_handler = nullptr;
  XIOErrorHandler previous_io_error_handler = nullptr;
  std::function<void()> connection_lost;
};
WatchState watch;

int OnError(Display* display, XErrorEvent* error) {
  // Once the window is gone, every request that names it fails: none matters.
  if (error->resourceid == watch.window) watch.window_gone = true;
  if (watch.window_gone) return 0;
  return watch.previous_error_handler != nullptr ? watch.previous_error_handler(display, error) : 0;
}

int OnIoError(Display* display) {
  const char* name = DisplayString(display);
  std::fprintf(stderr, "%s: the connection to the display \"%s\" was lost; powering off\n",
               ProgramName(), name != nullptr ? name : "");
  if (watch.connection_lost) watch.connection_lost();
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace

std::optional<Size> X11WindowSize(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return std::nullopt;
  }
  XWindowAttributes attributes;
  if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) {
    return std::nullopt;
  }
  return Size{attributes.width, attributes.height};
}

X11Watch::X11Watch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  watch.display = info.info.x11.display;
  watch.window = info.info.x11.window;
  watch.window_gone = false;
  watch.previous_error_handler = XSetErrorHandler(OnError);
  watch.previous_io_error_handler = XSetIOErrorHandler(OnIoError);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

X11Watch::~X11Watch() {
  if (watch.display == nullptr) return;
  SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
  // SDL puts its own handler back when it closes the display; an error still to
  // come about a window that is gone must meet ours until then.
  if (!watch.window_gone) {
    XSetErrorHandler(watch.previous_error_handler);
    XSetIOErrorHandler(watch.previous_io_error_handler);
    watch.display = nullptr;
    watch.connection_lost = nullptr;
  }
}

void X11Watch::Notice(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent& x_event = event.syswm.msg->msg.x11.event;
  if (x_event.type == DestroyNotify && x_event.xdestroywindow.window == watch.window) {
    watch.window_gone = true;
  }
}

bool X11Watch::WindowGone() const {
  return watch.window_gone;
}

std::optional<bool> X11Watch::WaitForInput(int wake_fd,
                                           std::optional<std::chrono::nanoseconds> timeout) {
  if (watch.display == nullptr) return std::nullopt;
  // Events Xlib has read already; the rest wait on the connection. Whatever
  // ran before (the canvas's flush, SDL's event pump, SDL's calls) has flushed
  // the requests and taken what came in into Xlib's queue.
  if (XEventsQueued(watch.display, QueuedAlready) > 0) return true;
  timespec until{};
  if (timeout) {
    const auto wait = std::max(*timeout, std::chrono::nanoseconds(0));
    until = {static_cast<time_t>(wait.count() / 1'000'000'000),
             static_cast<long>(wait.count() % 1'000'000'000)};
  }
  pollfd waits[] = {{ConnectionNumber(watch.display), POLLIN, 0}, {wake_fd, POLLIN, 0}};
  // A failed wait (a signal) counts as input: SDL's look at it costs little.
  if (ppoll(waits, 2, timeout ? &until : nullptr, nullptr) < 0) return true;
  return waits[0].revents != 0;
}

void X11Watch::OnConnectionLost(std::function<void()> end) {
  watch.connection_lost = std::move(end);
}

}  // namespace host
