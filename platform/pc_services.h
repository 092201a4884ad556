// The lowest layer: what the intro and display code need of the PC they run on.
//
// Each PC provides these: the stand-in PC for Linux, and the DOS target. Nothing
// above this layer knows which one it runs on. The code that includes this header
// is built freestanding for DOS, so it keeps to plain integers and functions.
#pragma once

#include <stdint.h>

// I/O ports.
uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);

// Memory, addressed as real-mode segment and offset.
uint8_t PeekByte(uint16_t segment, uint16_t offset);
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value);
// Moves `count` bytes within `segment` from `source` to `destination`, one byte
// at a time from low addresses to high (as REP MOVSB does).
void MoveBytesUp(uint16_t segment, uint16_t destination, uint16_t source, uint16_t count);

// Video BIOS, interrupt 0x10 function 0x00: set video mode.
void CallVideoBiosSetMode(uint8_t mode);

// Console services.
bool KeyWaiting();  // a key waits in the keyboard buffer; takes nothing
uint8_t TakeKey();  // removes one key; extended keys return 0, taken whole
void WaitMilliseconds(uint16_t count);
[[noreturn]] void ExitProgram(uint8_t status);
