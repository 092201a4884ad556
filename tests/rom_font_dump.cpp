// Writes the stand-in ROM's 8 x 8 font, codes 0-127 as the ROM holds them at
// 0xF000:0xFA6E (1,024 bytes), to standard output: the DOSBox test compares it
// with the font of DOSBox's ROM.
#include <cstdio>
#include <memory>

#include "pc/rom.h"

int main() {
  const auto rom = std::make_unique<pc::Rom>();
  pc::RomInit(*rom);
  constexpr std::size_t kFontBytes = 128 * 8;
  const std::size_t written = std::fwrite(&rom->bytes[pc::kRomFontOffset], 1, kFontBytes, stdout);
  return written == kFontBytes ? 0 : 1;
}
