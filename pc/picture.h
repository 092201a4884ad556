// What the VGA shows at one moment: a copy that a host can keep, render or save.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

struct Picture {
  std::uint8_t mode = 0x03;
  // Mode 0x13: palette indices, row by row.
  std::array<std::uint8_t, 320 * 200> pixels{};
  // 6-bit red, green, blue per DAC index.
  std::array<std::uint8_t, 256 * 3> dac{};
  // Mode 0x03: character and attribute per cell, row by row.
  std::array<std::uint8_t, kTextColumns * kTextRows * 2> text{};
};

// An 8-bit indexed image with an 8-bit RGB palette, as written to PNG.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::array<std::uint8_t, 256 * 3> palette{};
};

// A 6-bit DAC component as 8 bits: (c << 2) | (c >> 4), so 63 becomes 255.
constexpr std::uint8_t DacTo8Bit(std::uint8_t c) {
  return static_cast<std::uint8_t>((c << 2) | (c >> 4));
}

}  // namespace pc
