/*
 * Reads the steady clock and sleeps against it, so a deadline is a point on the NowNs() scale, not
 * a duration.
 */
#include "pc/steady_time.h"

#include <chrono>

namespace pc {

using Steady = std::chrono::steady_clock;

std::uint64_t SteadyNanoseconds() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch())
          .count());
}

std::uint64_t SteadyTime::NowNs() {
  return SteadyNanoseconds();
}

bool SteadyTime::SleepUntil(std::uint64_t deadline_ns) {
  const Steady::time_point deadline{
      std::chrono::duration_cast<Steady::duration>(std::chrono::nanoseconds(deadline_ns))};
  std::unique_lock lock(mutex_);
  const bool woken = wake_.wait_until(lock, deadline, [this] { return woken_; });
  // Uses up the wake: one sent before this sleep ends it at once, but not the next.
  woken_ = false;
  return woken;
}

void SteadyTime::Wake() {
  {
    // Without the lock, the flag could change between the sleeper's check and its wait, losing the
    // notification.
    const std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_.notify_all();
}

}  // namespace pc
