// Mode 0x13 timing: a 25.175 MHz dot clock, 800 dots a line, 449 lines a frame
// (70.086 Hz). Each frame starts with 400 visible lines; the vertical retrace
// (bit 3 of port 0x3DA) lasts 2 lines and starts 12 lines after the last visible one.
#pragma once

#include <cstdint>
#include <limits>

#include "pc/dot_clock.h"

namespace pc {

inline constexpr Dots kDotsPerLine = 800;
inline constexpr Dots kLinesPerFrame = 449;
inline constexpr Dots kDotsPerFrame = kDotsPerLine * kLinesPerFrame;
inline constexpr Dots kRetraceStartLine = 412;
inline constexpr Dots kRetraceLines = 2;

// `frames` as whole seconds of refresh, rounded to the nearest.
constexpr std::uint64_t FramesToSeconds(std::uint64_t frames) {
  return (frames * kDotsPerFrame + kDotsPerSecond / 2) / kDotsPerSecond;
}

// The time of the n-th retrace start, n from 1.
constexpr Dots RetraceStartTime(std::uint64_t n) {
  return (n - 1) * kDotsPerFrame + kRetraceStartLine * kDotsPerLine;
}
// The last retrace start whose time the clock can count.
inline constexpr std::uint64_t kLastCountableFrame =
    (std::numeric_limits<Dots>::max() - kRetraceStartLine * kDotsPerLine) / kDotsPerFrame + 1;
constexpr bool InRetrace(Dots time) {
  const Dots line = (time % kDotsPerFrame) / kDotsPerLine;
  return line >= kRetraceStartLine && line < kRetraceStartLine + kRetraceLines;
}
// The first time after `time` at which the retrace bit changes.
constexpr Dots NextRetraceChange(Dots time) {
  const Dots frame_start = time - time % kDotsPerFrame;
  const Dots start = frame_start + kRetraceStartLine * kDotsPerLine;
  const Dots end = start + kRetraceLines * kDotsPerLine;
  if (time < start) return start;
  if (time < end) return end;
  return start + kDotsPerFrame;
}

}  // namespace pc
