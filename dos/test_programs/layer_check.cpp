// layers.com: runs the DOS lowest layer through the cases that the intro's own
// run does not show, and reports each on standard output ("ok" or "FAIL" and
// the name); the exit status is the number of failed cases.
#include "dos/bios_keyboard.h"
#include "dos/dos_calls.h"
#include "dos/test_programs/bios_clock.h"
#include "dos/test_programs/output_text.h"
#include "platform/pc_services.h"

// In untranslating_keyboard.S.
extern "C" {
extern volatile uint16_t UntranslatedKey;
extern FarAddress BiosKeyboard;
void UntranslatingKeyboard();
}

namespace {

constexpr uint16_t kFramebuffer = 0xA000;
constexpr uint8_t kKeyboardVector = 0x16;

uint8_t Failures;

void Report(const char* name, bool passed) {
  if (!passed) ++Failures;
  OutputText line;
  line.Text(passed ? "ok   " : "FAIL ");
  line.Text(name);
  line.Text("\r\n");
  line.Write();
}

void Fill(uint16_t offset, const uint8_t* bytes, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    PokeByte(kFramebuffer, static_cast<uint16_t>(offset + i), bytes[i]);
  }
}

bool Holds(uint16_t offset, const uint8_t* bytes, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    if (PeekByte(kFramebuffer, static_cast<uint16_t>(offset + i)) != bytes[i]) return false;
  }
  return true;
}

void CheckMemory() {
  const uint8_t ends[] = {0x5A, 0xA5};
  PokeByte(kFramebuffer, 0xFFFF, ends[0]);
  PokeByte(kFramebuffer, 0x0000, ends[1]);
  Report("bytes at the first and last offset of 0xA000",
         PeekByte(kFramebuffer, 0xFFFF) == ends[0] && PeekByte(kFramebuffer, 0x0000) == ends[1]);

  // Byte by byte upwards: a destination one above the source repeats the first byte.
  const uint8_t row[] = {1, 2, 3, 4, 5};
  const uint8_t smeared[] = {1, 1, 1, 1, 1};
  Fill(1000, row, 5);
  MoveBytesUp(kFramebuffer, 1001, 1000, 4);
  Report("a move copies from low addresses to high", Holds(1000, smeared, 5));

  // The band's move: 320 bytes from two above.
  uint8_t line[322];
  for (uint16_t i = 0; i < 322; ++i) line[i] = static_cast<uint8_t>(i * 7);
  Fill(2000, line, 322);
  MoveBytesUp(kFramebuffer, 2000, 2002, 320);
  Report("a 320-byte move from two bytes above", Holds(2000, line + 2, 320));

  // Both offsets wrap from 0xFFFF to 0 within the segment.
  const uint8_t across[] = {10, 11, 12, 13};
  Fill(0xFFFE, across, 4);
  MoveBytesUp(kFramebuffer, 0x0100, 0xFFFE, 4);
  const bool source_wraps = Holds(0x0100, across, 4);
  MoveBytesUp(kFramebuffer, 0xFFFD, 0x0100, 4);
  Report("a move's offsets wrap within the segment", source_wraps && Holds(0xFFFD, across, 4));
}

void CheckKeys() {
  while (BiosKeyWaiting()) BiosTakeKey();
  Report("no key waits in an empty buffer", !KeyWaiting());

  struct KeyCase {
    const char* name;
    uint16_t key;
    uint8_t code;
  };
  const KeyCase cases[] = {
      {"Space is code 32", 0x3920, 0x20},
      {"Ctrl-C is code 3", 0x2E03, 0x03},
      {"F1 is taken whole as 0", 0x3B00, 0x00},
      {"an E0h cursor key in the BIOS's buffer is taken whole as 0", 0x48E0, 0x00},
  };
  for (const KeyCase& c : cases) {
    BiosStoreKey(c.key);
    const bool waiting = KeyWaiting();
    const uint8_t code = TakeKey();
    Report(c.name, waiting && code == c.code && !KeyWaiting());
  }

  // From a BIOS that hands a cursor key out with its E0h, as function 10h does.
  BiosKeyboard = GetInterruptVector(kKeyboardVector);
  SetInterruptVector(kKeyboardVector, InThisSegment(UntranslatingKeyboard));
  UntranslatedKey = 0x48E0;
  const bool waiting = KeyWaiting();
  const uint8_t code = TakeKey();
  SetInterruptVector(kKeyboardVector, BiosKeyboard);
  Report("an E0h key from a BIOS that passes it on is taken whole as 0",
         waiting && code == 0 && UntranslatedKey == 0);

  BiosStoreKey(0x1E61);
  BiosStoreKey(0x3062);
  const uint8_t first = TakeKey();
  Report("one key is taken of two", first == 'a' && KeyWaiting() && BiosTakeKey() == 0x3062);
}

void CheckLongWait() {
  // Longer than one count of the timer (54.9 ms): 18.2 BIOS ticks a second.
  const uint16_t start = BiosTicks();
  WaitMilliseconds(1000);
  const auto ticks = static_cast<uint16_t>(BiosTicks() - start);
  Report("a wait of 1,000 ms lasts 17 to 19 BIOS ticks", ticks >= 17 && ticks <= 19);
  const uint16_t before = BiosTicks();
  WaitMilliseconds(0);
  Report("a wait of 0 ms returns at once", BiosTicks() - before <= 1);
}

}  // namespace

extern "C" [[noreturn]] void DosMain() {
  CallVideoBiosSetMode(0x13);
  CheckMemory();
  CallVideoBiosSetMode(0x03);
  CheckKeys();
  CheckLongWait();
  TerminateProgram(Failures);
}
