// A picture as the window's canvases take it: palette indices row by row with an
// 8-bit RGB palette, borrowed from whoever keeps it, and the set of its rows that
// changed since the picture shown before.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "linux_host/picture/geometry.h"

namespace host {

// The most rows a picture has: the text screen's 400 (mode 0x13 has 200).
inline constexpr int kMaxPictureRows = 400;
using RowSet = std::bitset<kMaxPictureRows>;

struct PictureView {
  Size size;
  const std::uint8_t* pixels = nullptr;                        // size.width per row
  const std::array<std::uint8_t, 256 * 3>* palette = nullptr;  // 8-bit red, green, blue
};

}  // namespace host
