// Waits timed by channel 2 of the 8253/8254 timer chip, which counts at
// 1,193,182 Hz. Channel 0 keeps the BIOS clock and is left alone; channel 2 is
// the speaker's, and the speaker stays off while it counts.
#pragma once

#include <stdint.h>

// Returns after `count` milliseconds, to within a few timer counts.
void WaitTimerMilliseconds(uint16_t count);
