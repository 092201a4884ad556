// The standard PC 8 x 8 character shapes, codes 0-127.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

inline constexpr int kRomFontGlyphs = 128;

// Glyph c, row r (top first) is kRomFont[c * 8 + r]; bit 7 is the leftmost pixel.
extern const std::array<std::uint8_t, kRomFontGlyphs * 8> kRomFont;

}  // namespace pc
