// The system ROM, segment 0xF000: the BIOS's 8 x 8 font for codes 0-127 at offset
// 0xFA6E among other ROM contents.
#pragma once

#include <array>
#include <cstdint>

#include "pc/rom_font.h"

namespace pc {

inline constexpr std::uint16_t kRomSegment = 0xF000;
inline constexpr std::uint16_t kRomFontOffset = 0xFA6E;

struct Rom {
  std::array<std::uint8_t, 65536> bytes{};
};

// Fills the ROM image: font, BIOS date, machine ID, reset vector and the rest.
void RomInit(Rom& rom);

inline std::uint8_t RomRead(const Rom& rom, std::uint16_t offset) {
  return rom.bytes[offset];
}

// Row `row` (0-7, top first) of the font's glyph for `character`, bit 7 the
// leftmost pixel; 0 for codes 128-255, which the ROM lacks.
inline std::uint8_t RomGlyphRow(const Rom& rom, std::uint8_t character, int row) {
  if (character >= kRomFontGlyphs) return 0;
  return RomRead(rom, static_cast<std::uint16_t>(kRomFontOffset + character * 8 + row));
}

}  // namespace pc
