/*
 * Publishes the machine's time through now_: PassTo stores a target at once when its due instant
 * is near or past, and otherwise leaves it to WaitUntil, which sleeps.
 */
#include "pc/paced_clock.h"

#include <algorithm>

namespace pc {

PacedClock::PacedClock(RealTime& real, TimeScale scale, std::uint64_t origin_ns)
    : real_(real), scale_(scale), origin_ns_(origin_ns) {}

std::uint64_t PacedClock::TimeOf(Dots time) const {
  return origin_ns_.load(std::memory_order_relaxed) + NanosecondsUntil(time, scale_);
}

void PacedClock::WaitUntil(Dots time) {
  const Dots now = Now();
  if (time <= now) return;
  std::uint64_t due = TimeOf(time);
  const std::uint64_t real = real_.NowNs();
  if (real > due + kLongestCatchUpNs) {
    // When 300 ms late, the origin moves 300 ms, so this wait doesn't sleep and later ones keep
    // their spacing.
    origin_ns_.fetch_add(real - due, std::memory_order_relaxed);
    due = real;
  }
  if (real < due && real_.SleepUntil(due)) {
    // Woken early: the machine's time is where real time has got to.
    const std::uint64_t origin = origin_ns_.load(std::memory_order_relaxed);
    const std::uint64_t woke = real_.NowNs();
    // Before the origin the unsigned difference would wrap, so 0 stands in and the clamp below
    // keeps the current time.
    const Dots reached = woke > origin ? DotsAfter(woke - origin, scale_) : 0;
    now_.store(std::clamp(reached, now, time), std::memory_order_release);
    return;
  }
  now_.store(time, std::memory_order_release);
}

void PacedClock::PassTo(Dots time) {
  if (TimeOf(time) > real_.NowNs() + kMostLeadNs) {
    WaitUntil(time);
    return;
  }
  if (time > Now()) now_.store(time, std::memory_order_release);
}

}  // namespace pc
