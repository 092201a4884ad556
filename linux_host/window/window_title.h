// The window's title: the name the program was started under, and for a few
// seconds after Ctrl+F5 or Ctrl+F7 what they did, for a window started from the
// menu, whose terminal lines nobody sees.
#pragma once

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

namespace host {

class WindowTitle {
 public:
  using Steady = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kNoticeTime{4};

  // Titles `window` with the program's name.
  explicit WindowTitle(SDL_Window* window);

  // Safe from any thread: shows "NAME - text" from the next Update on, for
  // kNoticeTime.
  void Tell(const std::string& text);
  // The window's thread: puts up the newest notice or takes down an old one;
  // how long until it next has something to do, or nothing.
  std::optional<std::chrono::nanoseconds> Update(Steady::time_point now);

 private:
  SDL_Window* window_;
  std::mutex mutex_;
  std::string told_;  // under the lock
  std::atomic<bool> has_told_ = false;
  std::optional<Steady::time_point> notice_end_;
};

}  // namespace host
