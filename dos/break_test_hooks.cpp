// introbrk.com: at the 100th frame does what a PC's BIOS does on Ctrl-Break, which
// DOSBox never passes on to the program: key 0000h into the buffer, then int 1Bh.
#include "dos/bios_keyboard.h"
#include "dos/test_hooks.h"

namespace {

constexpr uint16_t kBreakFrame = 100;
uint16_t Frames;

}  // namespace

void AtServicePoint(ServicePoint point, uint8_t) {
  if (point != ServicePoint::kKeyTest || ++Frames != kBreakFrame) return;
  BiosStoreKey(0x0000);
  asm volatile("int $0x1b" : : : "memory");
}
