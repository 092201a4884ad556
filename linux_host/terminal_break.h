// Ctrl+C in the terminal that started the window: the break key, like Ctrl+Pause.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace host {

class TerminalBreak {
 public:
  // Blocks SIGINT on this thread and so on every thread started after it (SDL's,
  // the intro's); construct it before them. Only the watcher then takes the signal.
  TerminalBreak();
  // Stops the watcher, drops any SIGINT still pending and unblocks SIGINT.
  ~TerminalBreak();
  TerminalBreak(const TerminalBreak&) = delete;
  TerminalBreak& operator=(const TerminalBreak&) = delete;

  // Calls `on_break` on the watcher's thread for each SIGINT from now on.
  void Watch(std::function<void()> on_break);
  // Ends the watching; SIGINT stays blocked until destruction.
  void Stop();

 private:
  sigset_t interrupt_{};
  sigset_t previous_mask_{};
  std::atomic<bool> stopping_ = false;
  std::thread watcher_;
};

}  // namespace host
