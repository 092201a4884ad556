// The system ROM, segment 0xF000: the BIOS's 8 x 8 font for codes 0-127 at offset
// 0xFA6E among other ROM contents.
#pragma once

#include <array>
#include <cstdint>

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

}  // namespace pc
