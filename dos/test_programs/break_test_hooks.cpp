// introbrk.com and introbrf.com: at a chosen service point do what a PC's BIOS
// does on Ctrl-Break, which DOSBox never passes on to the program: key 0000h
// into the buffer, then int 1Bh. The build sets the point: BREAK_POINT names a
// ServicePoint, BREAK_COUNT says at which of its calls.
#include "dos/bios_keyboard.h"
#include "dos/test_hooks.h"

namespace {

constexpr ServicePoint kBreakPoint = ServicePoint::BREAK_POINT;
constexpr uint16_t kBreakCount = BREAK_COUNT;
uint16_t Count;

}  // namespace

void AtServicePoint(ServicePoint point, uint8_t) {
  if (point != kBreakPoint || ++Count != kBreakCount) return;
  BiosStoreKey(0x0000);
  asm volatile("int $0x1b" : : : "memory");
}
