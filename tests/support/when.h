// Moments at which scheduled input reaches the stand-in PC.
#pragma once

#include <cstdint>

#include "pc/dot_clock.h"
#include "pc/when.h"

namespace test_support {

pc::When AtTime(pc::Dots time);
pc::When AtMilliseconds(std::uint64_t milliseconds);
// The n-th retrace start; 0 is power-on.
pc::When AtFrame(std::uint64_t frame);

}  // namespace test_support
