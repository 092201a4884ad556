/*
 * Takes the run's signals synchronously instead of through handlers: the constructor blocks them,
 * and then either TakeRunSignal waits for one on the calling thread or Watch's thread collects
 * them with sigwait. Stop ends that thread, and the destructor calls it before it drains what is
 * pending and restores the old mask.
 */
#include "linux_host/run_signals.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include "linux_host/messages/program_name.h"

namespace host {

RunSignals::RunSignals() {
  sigemptyset(&signals_);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals_, signal);
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_mask_);
}

RunSignals::~RunSignals() {
  Stop();
  // A signal after the watcher stopped stays pending while blocked and would end
  // the process as soon as the mask is restored: the run has ended, so it is dropped.
  const timespec no_wait{};
  while (sigtimedwait(&signals_, nullptr, &no_wait) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

void RunSignals::Stop() {
  if (!watcher_.joinable()) return;
  // Set before the SIGINT below, which serves just to get the watcher out of sigwait; in the other
  // order it could be passed on as a break.
  stopping_ = true;
  pthread_kill(watcher_.native_handle(), SIGINT);
  watcher_.join();
}

void RunSignals::Watch(std::function<void(int)> on_signal) {
  watcher_ = std::thread([this, on_signal = std::move(on_signal)] {
    for (;;) {
      int signal_number = 0;
      if (sigwait(&signals_, &signal_number) != 0) continue;
      if (stopping_) return;
      on_signal(signal_number);
    }
  });
}

std::optional<int> TakeRunSignal(std::chrono::milliseconds wait) {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
  // 1500 ms becomes 1 s and 500000000 ns, as tv_nsec must stay below one second.
  const timespec time{.tv_sec = seconds.count(),
                      .tv_nsec = std::chrono::nanoseconds(wait - seconds).count()};
  const int signal = sigtimedwait(&signals, nullptr, &time);
  if (signal <= 0) return std::nullopt;
  return signal;
}

void EndRunOnSignal(pc::Machine& machine, int signal) {
  if (signal == SIGINT) {
    machine.PressBreak();
  } else {
    machine.Stop(SignalStatus(signal));
  }
}

void ReportStop(const pc::RunResult& result) {
  if (result.end != pc::RunResult::End::kStopped) return;
  // Undoes SignalStatus: 143 - 128 is 15, whose abbreviation TERM prints as SIGTERM.
  const char* name = sigabbrev_np(result.status - SignalStatus(0));
  std::fprintf(stderr, "%s: stopped by SIG%s\n", ProgramName(), name != nullptr ? name : "?");
}

}  // namespace host
