// Where a picture goes in a recording. A recording counts in refresh periods
// from its first retrace start: the picture of each later retrace start one
// period on, the picture at the run's end one period after the last retrace,
// and the recording ends one period after that.
#pragma once

#include <cstdint>

#include "pc/dot_clock.h"
#include "pc/retrace.h"

namespace host {

// The refresh rate, 25,175,000 / 359,200 frames a second, as a fraction.
inline constexpr std::int64_t kFramesPerSecondNumerator = pc::kDotsPerSecond;
inline constexpr std::int64_t kFramesPerSecondDenominator = pc::kDotsPerFrame;

// Hundredths of a second from the start to `position`, rounded to the nearest;
// GIF delays are differences of these, so that rounding never adds up.
constexpr std::int64_t PositionToCentiseconds(std::uint64_t position) {
  const std::int64_t scaled =
      static_cast<std::int64_t>(position) * 100 * kFramesPerSecondDenominator;
  return (2 * scaled + kFramesPerSecondNumerator) / (2 * kFramesPerSecondNumerator);
}

}  // namespace host
