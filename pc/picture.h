// What the VGA shows at one moment: a copy that a host can keep, render or save.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

// Mode 0x13: 320 x 200 pixels, a byte each.
inline constexpr std::uint8_t kGraphicsMode = 0x13;
inline constexpr int kGraphicsWidth = 320;
inline constexpr int kGraphicsHeight = 200;
// Mode 0x03: 80 x 25 cells of character and attribute.
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

// 256 entries of red, green and blue.
using Palette = std::array<std::uint8_t, 256 * 3>;

struct Picture {
  std::uint8_t mode = 0x03;
  // Mode 0x13: palette indices, row by row.
  std::array<std::uint8_t, kGraphicsWidth * kGraphicsHeight> pixels{};
  // 6-bit red, green, blue per DAC index.
  Palette dac{};
  // Mode 0x03: character and attribute per cell, row by row.
  std::array<std::uint8_t, kTextColumns * kTextRows * 2> text{};
};

// An 8-bit indexed image with an 8-bit RGB palette, as written to PNG.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  Palette palette{};
};

// A 6-bit DAC component as 8 bits: (c << 2) | (c >> 4), so 63 becomes 255.
constexpr std::uint8_t DacTo8Bit(std::uint8_t c) {
  return static_cast<std::uint8_t>((c << 2) | (c >> 4));
}

// The whole DAC in 8-bit components.
constexpr Palette DacTo8Bit(const Palette& dac) {
  Palette palette{};
  for (std::size_t i = 0; i < dac.size(); ++i) palette[i] = DacTo8Bit(dac[i]);
  return palette;
}

}  // namespace pc
