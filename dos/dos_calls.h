// The DOS services (interrupt 21h) that the DOS build uses.
#pragma once

#include <stdint.h>

// A real-mode address, as an interrupt vector holds it.
struct FarAddress {
  uint16_t offset;
  uint16_t segment;
};

// Function 35h.
FarAddress GetInterruptVector(uint8_t number);
// Function 25h; `handler` lies in the program's own segment.
void SetInterruptVector(uint8_t number, FarAddress handler);
// Function 40h on handle 1, standard output: the console unless redirected.
void WriteToStandardOutput(const char* bytes, uint16_t count);
// Function 4Ch.
[[noreturn]] void TerminateProgram(uint8_t status);
