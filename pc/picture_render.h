// Turns what the VGA shows into pixels: mode 0x13 as its 320 x 200 palette
// indices, the 80 x 25 text screen as 640 x 400 drawn with the ROM font.
#pragma once

#include "pc/picture.h"
#include "pc/rom.h"

namespace pc {

inline constexpr int kTextCellWidth = 8;
inline constexpr int kTextCellHeight = 16;  // the ROM's 8 x 8 glyphs with each row doubled

// The palette is the DAC in 8-bit components. In text mode a cell's foreground
// and background are its attribute's low and high nibble, so DAC entries 0-15;
// codes 128-255, which the ROM font lacks, show as empty cells.
IndexedImage RenderPicture(const Picture& picture, const Rom& rom);

}  // namespace pc
