/*
 * Hooks the two break vectors, acts on a noted break at the break tests and unhooks on the way
 * out. InstallBreakHandlers must run before EndProgram, which writes back whatever the saved
 * vectors hold.
 */
#include "dos/break_key.h"

#include "dos/bios_keyboard.h"
#include "dos/dos_calls.h"

// In break_handlers.S.
extern "C" {
// Volatile, so that each test reads memory afresh: an interrupt can change it between two tests.
extern volatile uint8_t BreakPending;
void BreakKeyHandler();
void DosBreakHandler();
}

namespace {

constexpr uint8_t kBreakKeyVector = 0x1B;
constexpr uint8_t kDosBreakVector = 0x23;
constexpr uint8_t kBreakStatus = 255;
constexpr char kBreakEcho[] = {'^', 'C', '\r', '\n'};

FarAddress SavedBreakKeyVector;
FarAddress SavedDosBreakVector;

}  // namespace

void InstallBreakHandlers() {
  SavedBreakKeyVector = GetInterruptVector(kBreakKeyVector);
  SavedDosBreakVector = GetInterruptVector(kDosBreakVector);
  SetInterruptVector(kBreakKeyVector, InThisSegment(BreakKeyHandler));
  SetInterruptVector(kDosBreakVector, InThisSegment(DosBreakHandler));
}

void BreakTest() {
  if (BreakPending == 0) return;
  while (BiosKeyWaiting()) BiosTakeKey();
  WriteToStandardOutput(kBreakEcho, sizeof kBreakEcho);
  EndProgram(kBreakStatus);
}

void EndProgram(uint8_t status) {
  // DOS does not restore int 1Bh at exit; left hooked, it would point into freed memory.
  SetInterruptVector(kBreakKeyVector, SavedBreakKeyVector);
  SetInterruptVector(kDosBreakVector, SavedDosBreakVector);
  TerminateProgram(status);
}
