// The break key on DOS. Handlers of our own on int 1Bh (the BIOS's Ctrl-Break)
// and int 23h (DOS's break exit) note a break; the console services act on it at
// their break tests. Every end of the program goes through EndProgram, which puts
// both vectors back first.
#pragma once

#include <stdint.h>

void InstallBreakHandlers();
// With a break noted: empties the keyboard buffer, writes "^C" CR LF through DOS
// and ends the program with status 255. Otherwise returns at once.
void BreakTest();
// Puts back the vectors that InstallBreakHandlers replaced and exits to DOS.
[[noreturn]] void EndProgram(uint8_t status);
