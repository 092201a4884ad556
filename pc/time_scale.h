// How the stand-in PC's time meets real time: the machine's dots against
// nanoseconds, at the VGA's own rate or stretched so that one frame lasts one
// host vsync interval. Exact integers, safe from overflow for runs of many hours.
#pragma once

#include <cstdint>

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

// An origin (in nanoseconds on the host's steady clock) for a clock of `scale`
// that puts its retrace starts on `vsync_ns` plus whole frames: with
// HostRefreshTimeScale, on the host's vsyncs that follow it.
std::uint64_t RetraceAlignedOrigin(std::uint64_t vsync_ns, TimeScale scale);

}  // namespace pc
