// The DOS services (interrupt 21h) that the DOS build uses.
#pragma once

#include <stdint.h>

// A real-mode address, as an interrupt vector holds it.
struct FarAddress {
  uint16_t offset;
  uint16_t segment;
};

// `handler`, a function of the program, as a far address.
inline FarAddress InThisSegment(void (*handler)()) {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return {static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler)), segment};
}

// Function 35h.
FarAddress GetInterruptVector(uint8_t number);
// Function 25h; `handler` lies in the program's own segment.
void SetInterruptVector(uint8_t number, FarAddress handler);
// Function 40h on handle 1, standard output: the console unless redirected.
void WriteToStandardOutput(const char* bytes, uint16_t count);
// Function 4Ch.
[[noreturn]] void TerminateProgram(uint8_t status);
