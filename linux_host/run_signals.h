// The signals that end a run, taken by a watcher thread instead of ending the
// process mid-write: Ctrl+C in the terminal (SIGINT) is the break key, as
// Ctrl+Pause in the window; SIGTERM and SIGHUP (the terminal closed) stop the
// run at once with the shell's status for them, 128 + the signal's number.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "pc/machine.h"

namespace host {

class RunSignals {
 public:
  // Blocks the signals on this thread and so on every thread started after it
  // (SDL's, the intro's); construct it before them. Only the watcher then takes them.
  RunSignals();
  // Stops the watcher, drops any of the signals still pending (the run has
  // ended) and unblocks them.
  ~RunSignals();
  RunSignals(const RunSignals&) = delete;
  RunSignals& operator=(const RunSignals&) = delete;

  // Calls `on_signal` with the signal's number, on the watcher's thread, for each
  // one from now on.
  void Watch(std::function<void(int)> on_signal);
  // Ends the watching; the signals stay blocked until destruction.
  void Stop();

 private:
  sigset_t signals_{};
  sigset_t previous_mask_{};
  std::atomic<bool> stopping_ = false;
  std::thread watcher_;
};

// What `signal` does to a run on `machine`: the break key for SIGINT, a stop
// with status 128 + `signal` for the others.
void EndRunOnSignal(pc::Machine& machine, int signal);

// Before the watching starts: one of the signals, taken within `wait`.
std::optional<int> TakeRunSignal(std::chrono::milliseconds wait);

// The status of a run stopped by `signal`.
constexpr int SignalStatus(int signal) {
  return 128 + signal;
}

// For a run that a signal stopped, says so on stderr in one line.
void ReportStop(const pc::RunResult& result);

}  // namespace host
