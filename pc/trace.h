// The machine's event trace: one line per event, `<microseconds> <event> <args>`.
#pragma once

#include <cstdio>

#include "pc/dot_clock.h"

namespace pc {

// Writes one line at virtual time `now`; `format` and its arguments give the
// event and its arguments, as printf takes them.
void TraceLine(std::FILE* trace, Dots now, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace pc
