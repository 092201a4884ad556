// How long a run may take by default: the intro ends only on a key, so a run
// that never gets one stops after an hour of virtual time.
#pragma once

#include "pc/dot_clock.h"

namespace host_common {

inline constexpr pc::Dots kDefaultTimeLimit = 3600 * pc::kDotsPerSecond;

}  // namespace host_common
