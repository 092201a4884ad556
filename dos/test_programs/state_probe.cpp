// probe.com: reports on standard output the state the intro must leave behind,
// the video mode, the vectors of int 1Bh and int 23h, the first two cells of
// the text screen (character and attribute each), whether a key waits in the
// BIOS's buffer and the cursor's row and column, as one line:
// "mode 03 1B F000:FF53 23 0A2C:0110 text 5E074307 key 0 cursor 01 00".
#include "dos/bios_keyboard.h"
#include "dos/dos_calls.h"
#include "dos/far_memory.h"
#include "dos/test_programs/output_text.h"

namespace {

constexpr uint16_t kTextSegment = 0xB800;

uint8_t VideoMode() {
  uint16_t ax = 0x0F00;
  uint16_t bx;
  asm volatile("int $0x10" : "+a"(ax), "=b"(bx) : : "cc");
  return static_cast<uint8_t>(ax & 0x7F);
}

// Row in the high byte, column in the low, on page 0.
uint16_t CursorPosition() {
  uint16_t ax = 0x0300;
  uint16_t position;
  uint16_t shape;
  asm volatile("int $0x10" : "+a"(ax), "=d"(position), "=c"(shape) : "b"(0) : "cc");
  return position;
}

void Vector(OutputText& line, uint8_t number) {
  const FarAddress address = GetInterruptVector(number);
  line.Text(" ");
  line.Hex(number, 2);
  line.Text(" ");
  line.Hex(address.segment, 4);
  line.Text(":");
  line.Hex(address.offset, 4);
}

}  // namespace

extern "C" [[noreturn]] void DosMain() {
  OutputText line;
  line.Text("mode ");
  line.Hex(VideoMode(), 2);
  Vector(line, 0x1B);
  Vector(line, 0x23);
  line.Text(" text ");
  for (uint16_t offset = 0; offset <= 3; ++offset) line.Hex(FarByte(kTextSegment, offset), 2);
  line.Text(BiosKeyWaiting() ? " key 1" : " key 0");
  const uint16_t cursor = CursorPosition();
  line.Text(" cursor ");
  line.Hex(cursor >> 8, 2);
  line.Text(" ");
  line.Hex(cursor & 0xFF, 2);
  line.Text("\r\n");
  line.Write();
  TerminateProgram(0);
}
