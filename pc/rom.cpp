// The stand-in BIOS image. Everything the font, the reset vector, the date and the machine
// ID leave free holds a fixed pseudo-random byte stream, so the segment reads like code and
// data; the last byte makes the segment's bytes add up to 0 modulo 256, as a PC ROM's do.
#include "pc/rom.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <string_view>

#include "pc/rom_font.h"

namespace pc {
namespace {

constexpr std::string_view kBiosName = "KobaltMuehlE stand-in BIOS (C) 1995";
constexpr std::size_t kBiosNameOffset = 0x0008;
constexpr std::size_t kResetVectorOffset = 0xFFF0;
constexpr std::array<std::uint8_t, 5> kResetJump = {0xEA, 0x5B, 0xE0, 0x00, 0xF0};  // JMP F000:E05B
constexpr std::string_view kBiosDate = "12/22/95";
constexpr std::size_t kBiosDateOffset = 0xFFF5;
constexpr std::size_t kModelOffset = 0xFFFE;
constexpr std::uint8_t kModelAt = 0xFC;
constexpr std::size_t kChecksumOffset = 0xFFFF;

static_assert(kRomFontOffset + kRomFont.size() <= kResetVectorOffset);

// A 32-bit linear congruential generator; its top byte is the filler.
void FillPseudoRandom(Rom& rom) {
  std::uint32_t state = 0x4B4D4531;
  for (std::uint8_t& byte : rom.bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
}

}  // namespace

void RomInit(Rom& rom) {
  FillPseudoRandom(rom);
  std::copy(kBiosName.begin(), kBiosName.end(), rom.bytes.begin() + kBiosNameOffset);
  rom.bytes[kBiosNameOffset + kBiosName.size()] = 0;
  std::copy(kRomFont.begin(), kRomFont.end(), rom.bytes.begin() + kRomFontOffset);
  std::copy(kResetJump.begin(), kResetJump.end(), rom.bytes.begin() + kResetVectorOffset);
  std::copy(kBiosDate.begin(), kBiosDate.end(), rom.bytes.begin() + kBiosDateOffset);
  rom.bytes[kBiosDateOffset + kBiosDate.size()] = 0;
  rom.bytes[kModelOffset] = kModelAt;
  rom.bytes[kChecksumOffset] = 0;
  const unsigned sum = std::accumulate(rom.bytes.begin(), rom.bytes.end(), 0u);
  rom.bytes[kChecksumOffset] = static_cast<std::uint8_t>(-sum);
}

}  // namespace pc
