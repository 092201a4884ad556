// probe.com: reports on standard output the state the intro must leave behind,
// the video mode, the vectors of int 1Bh and int 23h and the first two cells
// of the text screen (character and attribute each), as one line:
// "mode 03 1B F000:FF53 23 0A2C:0110 text 5E074307".
#include "dos/dos_calls.h"

namespace {

constexpr uint16_t kTextSegment = 0xB800;

uint8_t TextScreenByte(uint16_t offset) {
  uint8_t byte;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %0"
               : "=q"(byte)
               : "r"(kTextSegment), "r"(static_cast<uint32_t>(offset)));
  return byte;
}

uint8_t VideoMode() {
  uint16_t ax = 0x0F00;
  uint16_t bx;
  asm volatile("int $0x10" : "+a"(ax), "=b"(bx) : : "cc");
  return static_cast<uint8_t>(ax & 0x7F);
}

class Line {
 public:
  void Text(const char* text) {
    while (*text != '\0') text_[length_++] = *text++;
  }
  void Hex(uint16_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
      text_[length_++] = "0123456789ABCDEF"[(value >> shift) & 0xF];
    }
  }
  void Vector(uint8_t number) {
    const FarAddress address = GetInterruptVector(number);
    Text(" ");
    Hex(number, 2);
    Text(" ");
    Hex(address.segment, 4);
    Text(":");
    Hex(address.offset, 4);
  }
  void Write() const { WriteToStandardOutput(text_, static_cast<uint16_t>(length_)); }

 private:
  char text_[64];
  int length_ = 0;
};

}  // namespace

extern "C" [[noreturn]] void DosMain() {
  Line line;
  line.Text("mode ");
  line.Hex(VideoMode(), 2);
  line.Vector(0x1B);
  line.Vector(0x23);
  line.Text(" text ");
  for (uint16_t offset = 0; offset <= 3; ++offset) line.Hex(TextScreenByte(offset), 2);
  line.Text("\r\n");
  line.Write();
  TerminateProgram(0);
}
