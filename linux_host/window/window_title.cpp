/*
 * Tell only stores the text under the lock; the title itself is changed in Update, which also
 * takes the notice down.
 */
#include "linux_host/window/window_title.h"

#include "linux_host/messages/program_name.h"

namespace host {

WindowTitle::WindowTitle(SDL_Window* window) : window_(window) {
  SDL_SetWindowTitle(window_, ProgramName());
}

void WindowTitle::Tell(const std::string& text) {
  const std::lock_guard lock(mutex_);
  told_ = text;
  has_told_ = true;
}

std::optional<std::chrono::nanoseconds> WindowTitle::Update(Steady::time_point now) {
  // Cleared before the text is read, so that a Tell landing in between sets it again and the next
  // Update shows the newer text.
  if (has_told_.exchange(false)) {
    std::string text;
    {
      const std::lock_guard lock(mutex_);
      text = told_;
    }
    SDL_SetWindowTitle(window_, (std::string(ProgramName()) + " - " + text).c_str());
    notice_end_ = now + kNoticeTime;
  } else if (notice_end_ && now >= *notice_end_) {
    SDL_SetWindowTitle(window_, ProgramName());
    notice_end_.reset();
  }
  if (!notice_end_) return std::nullopt;
  return *notice_end_ - now;
}

}  // namespace host
