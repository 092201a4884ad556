// Real time for the stand-in PC: the machine's dots follow a steady clock, at the
// VGA's own rate or stretched so that one frame lasts one host vsync interval.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "pc/clock.h"
#include "pc/dot_clock.h"

namespace pc {

// How fast emulated time runs: `dots` of it take `nanoseconds` of real time.
struct TimeScale {
  Dots dots = 0;
  std::uint64_t nanoseconds = 0;
};

// The VGA's 25.175 MHz dot clock in real time: 70.086 frames a second.
inline constexpr TimeScale kVgaTimeScale{25'175, 1'000'000};

// One emulated frame per host vsync interval, for a scroller that moves once per
// host refresh and never judders. The trade: everything on the stand-in PC then
// runs at the host's rate instead of the VGA's, so at 60 Hz the text moves 120
// pixels a second instead of 140, and the fades' 10 ms waits last 70.086 / 60
// times as long. The emulated timing itself (449 lines a frame, retrace bit) stays.
TimeScale HostRefreshTimeScale(std::uint64_t vsync_interval_ns);

// Emulated time reached `elapsed_ns` after the clock's origin (rounded down).
Dots DotsAfter(std::uint64_t elapsed_ns, TimeScale scale);
// The first real time after the origin at which DotsAfter reaches `dots`.
std::uint64_t NanosecondsUntil(Dots dots, TimeScale scale);

// Emulated time on a steady clock. WaitUntil sleeps on a condition variable, so a
// wait costs no CPU and Interrupt() ends it at once. PassTo a time less than
// kMostLead of real time away runs the clock ahead to it instead: each sleep and
// wake costs more CPU than the machine's work of a frame, and the waits the
// machine passes (the end of the retrace, the display start) lie just before the
// one it sleeps for (the next retrace start).
class RealClock final : public Clock {
 public:
  using Steady = std::chrono::steady_clock;
  static constexpr std::chrono::microseconds kMostLead{2000};

  // Emulated time 0 is `origin`; before it, Now() stays 0.
  explicit RealClock(TimeScale scale = kVgaTimeScale, Steady::time_point origin = Steady::now());

  Dots Now() override;
  // The real time at which Now() reaches `time`.
  Steady::time_point TimeOf(Dots time) const;
  void WaitUntil(Dots time) override;
  void PassTo(Dots time) override;
  // Ends the current WaitUntil, or the next one if none is running.
  void Interrupt() override;

 private:
  const TimeScale scale_;
  const Steady::time_point origin_;
  std::atomic<Dots> lead_ = 0;  // the time PassTo ran ahead to
  std::mutex mutex_;
  std::condition_variable wake_;
  bool interrupted_ = false;
};

// An origin for a clock of `scale` that puts its retrace starts on `vsync` plus
// whole frames: with HostRefreshTimeScale, on the host's vsyncs that follow it.
RealClock::Steady::time_point RetraceAlignedOrigin(RealClock::Steady::time_point vsync,
                                                   TimeScale scale);

}  // namespace pc
