// The one-line text scroller in the band near the bottom of the screen.
#pragma once

#include <stdint.h>

constexpr int kBandTop = 185;  // screen row of band row 0
constexpr int kBandRows = 8;
constexpr int kBandRightEdge = 319;  // where new columns are drawn
constexpr int kGlyphBytes = 8;
constexpr int kFontGlyphs = 256;

// The scroller's column counter, 1 to 8 x the length of the scroll text. The
// intro sets it to 1 before the frame loop; only AdvanceScrollPosition moves it.
extern int16_t ScrollPosition;

// Glyph c, row r (top first) is FontTable[c * 8 + r]; bit 7 is the leftmost column.
extern uint8_t FontTable[kFontGlyphs * kGlyphBytes];
// The palette index of each band row, top to bottom.
extern const uint8_t BandRowColours[kBandRows];

// Copies the 8 x 8 font out of the ROM.
void CaptureFont();
// Moves the band two pixels to the left.
void ScrollBand();
// Draws the font column that `position` names at the band's right edge.
void DrawScrollColumn(int16_t position);
// Moves ScrollPosition on by one column, back to 1 after the end of the text.
void AdvanceScrollPosition();
