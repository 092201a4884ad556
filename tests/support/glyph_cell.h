// The ROM font's glyphs, and a check that one stands in a cell of the mode 0x13
// screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

namespace test_support {

// Whether ROM glyph `code` has ink at `row` (0 top) and `column` (0 left, bit 7).
bool RomGlyphInk(std::uint8_t code, int row, int column);

// The 8 x 8 cell at text `column` and `row` of the 320-pixel-wide `screen` shows
// ROM glyph `code` in colour `ink` on colour 0.
testing::AssertionResult GlyphCellShows(std::span<const std::uint8_t> screen, int column, int row,
                                        std::uint8_t code, std::uint8_t ink);

}  // namespace test_support
