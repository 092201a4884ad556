// The 8253/8254 timer chip: three channels counting down at 1,193,182 Hz.
// Channel 0 drives the BIOS clock, channel 2 the speaker.
#pragma once

#include <stdint.h>

#include "platform/pc_services.h"

constexpr uint32_t kTimerCountsPerSecond = 1193182;
constexpr uint16_t kTimerControlPort = 0x43;

// The data port of `channel` (0 to 2).
constexpr uint16_t TimerDataPort(uint8_t channel) {
  return static_cast<uint16_t>(0x40 + channel);
}

// The count of `channel`, latched and read low byte first.
inline uint16_t LatchedCount(uint8_t channel) {
  // Control word: the channel in bits 6 and 7, access bits 00 (latch the count).
  OutPort(kTimerControlPort, static_cast<uint8_t>(channel << 6));
  const uint8_t low = InPort(TimerDataPort(channel));
  const uint8_t high = InPort(TimerDataPort(channel));
  return static_cast<uint16_t>(high << 8 | low);
}
