// romfont.com: writes the 1,024 bytes of the ROM's 8 x 8 font, codes 0 to 127 at
// 0xF000:0xFA6E, to standard output, for a comparison with the stand-in's ROM.
#include "dos/dos_calls.h"
#include "dos/far_memory.h"

namespace {

constexpr uint16_t kRomSegment = 0xF000;
constexpr uint16_t kFontOffset = 0xFA6E;
constexpr uint16_t kFontBytes = 128 * 8;

char Font[kFontBytes];

}  // namespace

extern "C" [[noreturn]] void DosMain() {
  for (uint16_t i = 0; i < kFontBytes; ++i) {
    Font[i] = static_cast<char>(FarByte(kRomSegment, static_cast<uint16_t>(kFontOffset + i)));
  }
  WriteToStandardOutput(Font, kFontBytes);
  TerminateProgram(0);
}
