// Where a picture goes in a recording. A recording counts in refresh periods
// from its first retrace start: the picture of each later retrace start one
// period on, and the picture at the run's end one period after the last
// retrace, unless the run ended at that retrace start, whose picture it then
// is. A recording with frames of one period each ends one period after its
// last picture; a GIF, whose delays count hundredths, at its exact time: one
// period after the run's end.
#pragma once

#include <cstdint>

#include "pc/dot_clock.h"
#include "pc/retrace.h"

namespace host {

// The refresh rate, 25,175,000 / 359,200 frames a second, as a fraction.
inline constexpr std::int64_t kFramesPerSecondNumerator = pc::kDotsPerSecond;
inline constexpr std::int64_t kFramesPerSecondDenominator = pc::kDotsPerFrame;

// The time of `position`, in dots from the recording's start.
constexpr pc::Dots PositionTime(std::uint64_t position) {
  return position * pc::kDotsPerFrame;
}

// Hundredths of a second from the recording's start to `time` (in dots),
// rounded to the nearest; GIF delays are differences of these, so that
// rounding never adds up.
constexpr std::int64_t TimeToCentiseconds(pc::Dots time) {
  const std::uint64_t scaled = time * 100;
  return static_cast<std::int64_t>((2 * scaled + pc::kDotsPerSecond) / (2 * pc::kDotsPerSecond));
}

}  // namespace host
