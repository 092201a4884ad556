// Times on the command line: `1.5s`, `250ms`, `10m`, `1h`, and `f120` for the
// 120th retrace start since power-on.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pc/dot_clock.h"
#include "pc/when.h"

namespace pc {

// A duration with a unit (ms, s, m or h), rounded up to the next dot; a
// fraction may have up to nine digits. Nothing for anything else.
std::optional<Dots> ParseDuration(std::string_view text);

// A duration, or `f<n>` with n from 1.
std::optional<When> ParseWhen(std::string_view text);

// A duration for messages: "1h", "10m", "30s", "1.5s", "250ms", "0.000123s".
std::string FormatDuration(Dots duration);

}  // namespace pc
