// When a scheduled input arrives on the stand-in PC: a time since power-on, or
// the n-th retrace start.
#pragma once

#include <cstdint>

#include "pc/dot_clock.h"
#include "pc/retrace.h"

namespace pc {

struct When {
  enum class Kind { kTime, kFrame } kind = Kind::kTime;
  Dots time = 0;            // kTime
  std::uint64_t frame = 0;  // kFrame: 1 is the first retrace start, 0 power-on
  friend bool operator==(const When&, const When&) = default;
};

// The number of the first retrace start at or after `when`.
constexpr std::uint64_t RetraceAtOrAfter(const When& when) {
  if (when.kind == When::Kind::kFrame) return when.frame > 1 ? when.frame : 1;
  if (when.time <= RetraceStartTime(1)) return 1;
  return (when.time - RetraceStartTime(1) + kDotsPerFrame - 1) / kDotsPerFrame + 1;
}

}  // namespace pc
