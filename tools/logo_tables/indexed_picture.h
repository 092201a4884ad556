// A PNG picture as its file holds it: palette indices and an 8-bit palette.
#pragma once

#include <cstdint>
#include <vector>

struct Rgb8 {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

struct IndexedPicture {
  int width = 0;
  int height = 0;
  int bit_depth = 0;
  int colour_type = 0;          // as in the PNG header; 3 is indexed
  std::vector<uint8_t> pixels;  // row by row from the top, one index each
  std::vector<Rgb8> palette;    // the PNG palette, entry 0 first
};
