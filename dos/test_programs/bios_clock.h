// The BIOS clock: the timer's channel 0 interrupt counts ticks at 0040:006C,
// 18.2 a second (1,193,182 / 65,536).
#pragma once

#include <stdint.h>

#include "dos/far_memory.h"

// The low 16 bits of the tick count.
inline uint16_t BiosTicks() {
  constexpr uint16_t kBiosDataSegment = 0x0040;
  constexpr uint16_t kTickCountOffset = 0x006C;
  return static_cast<uint16_t>(FarByte(kBiosDataSegment, kTickCountOffset + 1) << 8 |
                               FarByte(kBiosDataSegment, kTickCountOffset));
}
