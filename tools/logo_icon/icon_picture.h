// The program's icon: the logo on a black square, scaled by nearest neighbour
// so that every icon pixel is one of the logo's own colours.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/logo_tables/indexed_picture.h"

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // red, green, blue per pixel, row by row from the top
};

// A `size` x `size` icon: the logo as wide as the square and as high as its
// shape gives, centred on black. The logo's palette holds 6-bit DAC colours
// stored as value x 4, shown as the DAC shows them.
RgbPicture DrawIcon(const IndexedPicture& logo, int size);
