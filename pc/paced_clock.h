// Real time for the stand-in PC, in a window or a web page: the machine's time
// moves only by its waits, as on the virtual clock, and real time paces them. A
// wait for instant t sleeps until origin + t on the host's clock and then stands
// exactly at t, so a host that wakes late (a busy core, another thread, the
// display server) does not move the machine's time: the next wait takes up the
// difference, and lateness never adds up. After a stall of more than
// kLongestCatchUpNs (a suspended laptop, a debugger, a hidden tab) time goes on
// from where it is instead of rushing through what it missed.
//
// A wait that the host wakes early (Interrupt(): a key, the end of the run)
// stands at the time real time has reached, never before the machine's own.
#pragma once

#include <atomic>
#include <cstdint>

#include "pc/clock.h"
#include "pc/dot_clock.h"
#include "pc/time_scale.h"

namespace pc {

// The host's side of real time: a steady clock and a sleep on it.
class RealTime {
 public:
  virtual ~RealTime() = default;
  // Nanoseconds on a steady clock of the host's, from any origin.
  virtual std::uint64_t NowNs() = 0;
  // Returns about when NowNs() reaches `deadline_ns` (a host may return a little
  // before or after), or early after Wake(), with true. A Wake() while no sleep
  // runs ends the next one.
  virtual bool SleepUntil(std::uint64_t deadline_ns) = 0;
  // Ends the current or next SleepUntil; safe from any thread.
  virtual void Wake() = 0;
};

class PacedClock final : public Clock {
 public:
  // A wait nearer than this that nothing outside sees pass (PassTo) runs the
  // machine's time ahead to it instead of sleeping.
  static constexpr std::uint64_t kMostLeadNs = 2'000'000;
  // Further behind real time than this, the clock moves its origin on.
  static constexpr std::uint64_t kLongestCatchUpNs = 250'000'000;

  // Time 0 is `origin_ns` on `real`'s clock; until then the first wait sleeps.
  PacedClock(RealTime& real, TimeScale scale, std::uint64_t origin_ns);

  // Safe from any thread.
  Dots Now() override { return now_.load(std::memory_order_acquire); }
  // The instant on `real`'s clock at which the machine's `time` is due; safe
  // from any thread.
  std::uint64_t TimeOf(Dots time) const;
  void WaitUntil(Dots time) override;
  void PassTo(Dots time) override;
  void Interrupt() override { real_.Wake(); }

 private:
  RealTime& real_;
  const TimeScale scale_;
  std::atomic<std::uint64_t> origin_ns_;
  std::atomic<Dots> now_ = 0;
};

}  // namespace pc
