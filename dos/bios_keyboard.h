// The BIOS keyboard services (interrupt 16h). A key is its character code in the
// low byte and its scan code in the high byte.
#pragma once

#include <stdint.h>

// Function 01h: a key waits in the buffer; takes nothing.
bool BiosKeyWaiting();
// Function 00h: takes the next key, waiting for one if none waits.
uint16_t BiosTakeKey();
// Function 05h: puts a key into the buffer as if it had been typed.
void BiosStoreKey(uint16_t key);
