/*
 * Wraps int 21h calls, with the function number in AH and a byte argument, if any, in AL: 0x3500 |
 * 0x1B asks function 35h for vector 1Bh.
 */
#include "dos/dos_calls.h"

FarAddress GetInterruptVector(uint8_t number) {
  uint16_t offset;
  uint16_t segment;
  // DOS returns the vector in ES:BX, so the segment is copied out of ES before the program's own
  // ES is popped back.
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %w[segment]\n\t"
      "popw %%es"
      : "=b"(offset), [segment] "=r"(segment)
      : "a"(static_cast<uint16_t>(0x3500 | number))
      : "cc", "memory");
  return {offset, segment};
}

void SetInterruptVector(uint8_t number, FarAddress handler) {
  // DOS takes the handler in DS:DX; DS is restored at once because the compiled code reaches its
  // data through it.
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w[segment], %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      :
      : "a"(static_cast<uint16_t>(0x2500 | number)),
        "d"(handler.offset), [segment] "r"(handler.segment)
      : "cc", "memory");
}

void WriteToStandardOutput(const char* bytes, uint16_t count) {
  uint16_t result;
  asm volatile("int $0x21"
               : "=a"(result)
               : "a"(static_cast<uint16_t>(0x4000)), "b"(static_cast<uint16_t>(1)), "c"(count),
                 "d"(bytes)
               : "cc", "memory");
}

void TerminateProgram(uint8_t status) {
  asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | status)) : "memory");
  __builtin_unreachable();
}
