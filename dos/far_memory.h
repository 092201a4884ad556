// A byte of another segment, read through FS: g++'s 16-bit code takes DS, ES and
// SS to be the program's own segment and leaves FS alone.
#pragma once

#include <stdint.h>

inline uint8_t FarByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
               : "=q"(value)
               : "r"(segment), "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}
