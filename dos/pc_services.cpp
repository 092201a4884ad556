// The lowest layer on a real PC under DOS: ports, memory through a spare segment
// register, the video BIOS, the BIOS keyboard, the timer chip and DOS's exit.
// g++'s 16-bit code takes DS, ES and SS to be the program's own segment, so
// other segments are reached through FS, or with DS and ES saved and restored.
#include "platform/pc_services.h"

#include "dos/bios_keyboard.h"
#include "dos/break_key.h"
#include "dos/far_memory.h"
#include "dos/test_hooks.h"
#include "dos/timer_wait.h"

uint8_t InPort(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "d"(port));
  return value;
}

void OutPort(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "d"(port));
}

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  return FarByte(segment, offset);
}

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%k1)"
               :
               : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(value)
               : "memory");
}

void MoveBytesUp(uint16_t segment, uint16_t destination, uint16_t source, uint16_t count) {
  // 16-bit SI and DI: the offsets wrap from 0xFFFF to 0 within the segment.
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "movw %w[segment], %%ds\n\t"
      "movw %w[segment], %%es\n\t"
      "cld\n\t"
      "rep movsb (%%si), %%es:(%%di)\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "+S"(source), "+D"(destination), "+c"(count)
      : [segment] "r"(segment)
      : "memory");
}

void CallVideoBiosSetMode(uint8_t mode) {
  AtServicePoint(ServicePoint::kBeforeModeSet, mode);
  // AH = 00h, set mode; AL = the mode. Some video BIOSes change BP, SI and DI too.
  uint32_t ax = mode;
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax)
               :
               : "ebx", "ecx", "edx", "esi", "edi", "cc", "memory");
  AtServicePoint(ServicePoint::kAfterModeSet, mode);
}

bool KeyWaiting() {
  AtServicePoint(ServicePoint::kKeyTest, 0);
  return BiosKeyWaiting();
}

uint8_t TakeKey() {
  do {
    BreakTest();
  } while (!BiosKeyWaiting());
  const uint16_t key = BiosTakeKey();
  // A break that came while the key was taken is acted on here, not after the fade.
  BreakTest();
  AtServicePoint(ServicePoint::kAfterTakeKey, 0);
  // Function and cursor keys come with character code 00h or E0h.
  const auto code = static_cast<uint8_t>(key & 0xFF);
  return code == 0x00 || code == 0xE0 ? 0 : code;
}

void WaitMilliseconds(uint16_t count) {
  WaitTimerMilliseconds(count);
  AtServicePoint(ServicePoint::kAfterWait, 0);
}

void ExitProgram(uint8_t status) {
  BreakTest();
  AtServicePoint(ServicePoint::kBeforeExit, status);
  EndProgram(status);
}
