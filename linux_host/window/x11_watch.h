// What Xlib would otherwise end the program for, with several lines of its own:
// errors about the window after something outside destroyed it, and the loss of
// the connection to the X server. Does nothing on other video drivers.
#pragma once

#include <SDL2/SDL.h>

#include <chrono>
#include <functional>
#include <optional>

#include "linux_host/window/window_layout.h"

namespace host {

class X11Watch {
 public:
  // Watches `window`'s connection; one watch at a time.
  explicit X11Watch(SDL_Window* window);
  ~X11Watch();
  X11Watch(const X11Watch&) = delete;
  X11Watch& operator=(const X11Watch&) = delete;

  // Looks at an event for the window's destruction; SDL passes X's own events on
  // as SDL_SYSWMEVENT, which the watch turns on.
  void Notice(const SDL_Event& event);
  // Whether the window has been destroyed from outside.
  bool WindowGone() const;
  // Waits until X's events come, `wake_fd` turns readable or `timeout` (none:
  // no end) has passed: whether there are X events, or nothing when the window
  // is not on X.
  std::optional<bool> WaitForInput(int wake_fd, std::optional<std::chrono::nanoseconds> timeout);

  // When the connection is lost, the watch says so in one line, calls `end` on
  // the thread that found out (to finish the run) and ends the program with
  // status 1; Xlib would end it at once, with lines of its own.
  void OnConnectionLost(std::function<void()> end);
};

// The size the X server gives `window`, which SDL does not always know: with no
// window manager to grant full screen, the window keeps its size while SDL takes
// it for the screen's. Nothing on other video drivers.
std::optional<Size> X11WindowSize(SDL_Window* window);

}  // namespace host
