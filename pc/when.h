// When a scheduled input arrives on the stand-in PC: a time since power-on, or
// the n-th retrace start.
#pragma once

#include <cstdint>

#include "pc/dot_clock.h"

namespace pc {

struct When {
  enum class Kind { kTime, kFrame } kind = Kind::kTime;
  Dots time = 0;            // kTime
  std::uint64_t frame = 0;  // kFrame: 1 is the first retrace start, 0 power-on
  friend bool operator==(const When&, const When&) = default;
};

}  // namespace pc
