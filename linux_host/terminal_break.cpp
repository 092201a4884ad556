#include "linux_host/terminal_break.h"

#include <ctime>
#include <utility>

namespace host {

TerminalBreak::TerminalBreak() {
  sigemptyset(&interrupt_);
  sigaddset(&interrupt_, SIGINT);
  pthread_sigmask(SIG_BLOCK, &interrupt_, &previous_mask_);
}

TerminalBreak::~TerminalBreak() {
  Stop();
  // A Ctrl+C after the watcher stopped stays pending while SIGINT is blocked and
  // would end the process as soon as the mask is restored: the run has ended, so
  // it is dropped.
  const timespec no_wait{};
  while (sigtimedwait(&interrupt_, nullptr, &no_wait) == SIGINT) {
  }
  pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

void TerminalBreak::Stop() {
  if (!watcher_.joinable()) return;
  stopping_ = true;
  pthread_kill(watcher_.native_handle(), SIGINT);
  watcher_.join();
}

void TerminalBreak::Watch(std::function<void()> on_break) {
  watcher_ = std::thread([this, on_break = std::move(on_break)] {
    for (;;) {
      int signal_number = 0;
      if (sigwait(&interrupt_, &signal_number) != 0) continue;
      if (stopping_) return;
      on_break();
    }
  });
}

}  // namespace host
