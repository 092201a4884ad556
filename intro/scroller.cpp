#include "intro/scroller.h"

#include "assets/scroll_text.h"
#include "display/vga.h"
#include "platform/pc_services.h"

int16_t ScrollPosition;
uint8_t FontTable[kFontGlyphs * kGlyphBytes];

const uint8_t BandRowColours[kBandRows] = {211, 212, 215, 212, 210, 208, 206, 214};

void CaptureFont() {
  // The offset is 16 bits wide, so a read past 0xFFFF wraps within the segment.
  uint16_t offset = kRomFontOffset;
  for (int i = 0; i <= kFontGlyphs * kGlyphBytes - 1; ++i) {
    FontTable[i] = PeekByte(kRomFontSegment, offset);
    offset = static_cast<uint16_t>(offset + 1);
  }
}

void ScrollBand() {
  // Each row takes the 320 bytes starting two pixels to its right, so its last two
  // pixels come from the start of the next row; pixel 319 is redrawn straight after.
  for (int row = kBandTop; row <= kBandTop + kBandRows - 1; ++row) {
    const uint16_t start = PixelOffset(0, row);
    MoveBytesUp(kFramebufferSegment, start, static_cast<uint16_t>(start + 2), kScreenWidth);
  }
}

void DrawScrollColumn(int16_t position) {
  const uint8_t character = ScrollText[(position - 1) / 8 + 1];
  const uint8_t mask = static_cast<uint8_t>(0x80 >> ((position - 1) % 8));
  for (int r = 0; r <= kBandRows - 1; ++r) {
    const bool lit = (FontTable[character * kGlyphBytes + r] & mask) != 0;
    PokeByte(kFramebufferSegment, PixelOffset(kBandRightEdge, kBandTop + r),
             lit ? BandRowColours[r] : 0);
  }
}

void AdvanceScrollPosition() {
  ScrollPosition = static_cast<int16_t>(ScrollPosition + 1);
  if (ScrollPosition > 8 * ScrollText[0]) {
    ScrollPosition = 1;
  }
}
