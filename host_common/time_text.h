// Times as the hosts take and show them: `1.5s`, `250ms`, `10m`, `1h`, and
// `f120` for the 120th retrace start since power-on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/dot_clock.h"
#include "pc/when.h"

namespace host_common {

// A duration with a unit (ms, s, m or h), or parts in ever smaller units as
// the progress line prints them ("1h30m", "1m30s", "1h09m"), rounded up to the
// next dot; the last part may have a fraction of up to nine digits. Nothing for
// anything else.
std::optional<pc::Dots> ParseDuration(std::string_view text);

// A duration, or `f<n>` with n from 1.
std::optional<pc::When> ParseWhen(std::string_view text);

// A duration for messages: "1h", "10m", "30s", "1.5s", "250ms", "0.000123s".
std::string FormatDuration(pc::Dots duration);

}  // namespace host_common
