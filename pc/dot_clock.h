// Time on the stand-in PC, counted in ticks of the VGA's 25.175 MHz dot clock, so
// that both the 70.086 Hz refresh and whole milliseconds are exact integers.
#pragma once

#include <cstdint>

namespace pc {

using Dots = std::uint64_t;

inline constexpr Dots kDotsPerMillisecond = 25'175;
inline constexpr Dots kDotsPerSecond = kDotsPerMillisecond * 1000;

// Whole microseconds, rounded down; split so that no time overflows on the way.
constexpr std::uint64_t DotsToMicroseconds(Dots dots) {
  return dots / kDotsPerMillisecond * 1000 +
         dots % kDotsPerMillisecond * 1000 / kDotsPerMillisecond;
}
constexpr Dots MicrosecondsToDots(std::uint64_t us) {
  return (us * kDotsPerMillisecond + 999) / 1000;
}

}  // namespace pc
