// Turns what the VGA shows into pixels: mode 0x13 as its 320 x 200 palette
// indices, the 80 x 25 text screen drawn with the ROM font in cells of a size.
#pragma once

#include "pc/picture.h"
#include "pc/rom.h"

namespace pc {

// The pixels one character cell of the text screen takes.
struct TextCell {
  int width = 0;
  int height = 0;
};

// The screen's own cells: the ROM's 8 x 8 glyphs with each row doubled, 640 x 400.
inline constexpr TextCell kScreenCell{8, 16};

// The palette is the DAC in 8-bit components. In text mode a cell's foreground
// and background are its attribute's low and high nibble, so DAC entries 0-15;
// codes 128-255, which the ROM font lacks, show as empty cells. A glyph drawn
// smaller than 8 x 8 lights a pixel where any of the glyph pixels it covers is lit.
IndexedImage RenderPicture(const Picture& picture, const Rom& rom, TextCell cell = kScreenCell);

}  // namespace pc
