/*
 * Reads single pixels out of the ROM font and compares a screen cell with a glyph, stopping at the
 * first pixel that differs.
 */
#include "tests/support/glyph_cell.h"

#include "pc/rom_font.h"

namespace test_support {

bool RomGlyphInk(std::uint8_t code, int row, int column) {
  // Eight bytes for each glyph, one a row: row 2 of 'T' (84) is byte 674.
  return (pc::kRomFont[code * 8 + row] & (0x80 >> column)) != 0;
}

testing::AssertionResult GlyphCellShows(std::span<const std::uint8_t> screen, int column, int row,
                                        std::uint8_t code, std::uint8_t ink) {
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      const std::uint8_t expected = RomGlyphInk(code, r, c) ? ink : 0;
      // Cell column 2, row 1 starts at 8 * 320 + 16 = 2576.
      const std::uint8_t shown = screen[(row * 8 + r) * 320 + column * 8 + c];
      if (shown != expected) {
        return testing::AssertionFailure()
               << "glyph " << int{code} << " in cell (" << column << ", " << row << "): glyph row "
               << r << " column " << c << " is " << int{shown} << ", expected " << int{expected};
      }
    }
  }
  return testing::AssertionSuccess();
}

}  // namespace test_support
