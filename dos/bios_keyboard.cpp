/*
 * Wraps three int 16h functions, each chosen by the number in AH.
 */
#include "dos/bios_keyboard.h"

bool BiosKeyWaiting() {
  bool empty;
  uint16_t key;
  // The BIOS sets the zero flag when no key waits, so the answer comes from the flag; AX is listed
  // only because the call changes it.
  asm volatile("int $0x16" : "=@ccz"(empty), "=a"(key) : "a"(static_cast<uint16_t>(0x0100)));
  return !empty;
}

uint16_t BiosTakeKey() {
  uint16_t key;
  asm volatile("int $0x16" : "=a"(key) : "a"(static_cast<uint16_t>(0x0000)) : "cc", "memory");
  return key;
}

void BiosStoreKey(uint16_t key) {
  uint16_t result;
  asm volatile("int $0x16"
               : "=a"(result)
               : "a"(static_cast<uint16_t>(0x0500)), "c"(key)
               : "cc", "memory");
}
