// The rules that the logo picture keeps, and the palette table made from it.
#pragma once

#include <string>
#include <vector>

#include "assets/logo_tables.h"
#include "tools/logo_tables/indexed_picture.h"

constexpr int kPngIndexedColourType = 3;
constexpr int kBackgroundIndex = 255;
constexpr int kBackgroundCount = 8945;
constexpr int kMaxComponent = 55;

// The colours that the intro relies on, by index (6-bit components).
extern const PaletteEntry kTellingRows[9];

// True for the indices that the logo uses: 1-71, 73-116, 118-218 and 255.
bool IsLogoIndex(int index);

// The palette entry as the DAC takes it: each 8-bit component shifted right by 2.
PaletteEntry DacColour(const IndexedPicture& picture, int index);

// Empty when the picture keeps every rule; otherwise one line naming the
// first broken rule and the offending pixel or index.
std::string CheckLogo(const IndexedPicture& picture);

// The palette table of a picture that passed CheckLogo: the used indices in
// ascending order with 255 last, each with its DAC colour.
std::vector<PaletteEntry> LogoPaletteOf(const IndexedPicture& picture);
