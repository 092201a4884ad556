// The logo picture and its palette, built from assets/logo.png.
#pragma once

#include <stdint.h>

struct PaletteEntry {
  uint8_t index;
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

constexpr int kLogoWidth = 288;
constexpr int kLogoHeight = 102;
constexpr int kLogoPaletteSize = 217;

// Row by row from the top, each row left to right; 0 is transparent.
extern const uint8_t LogoPicture[kLogoWidth * kLogoHeight];
// The indices the picture uses, ascending, with 255 last; 6-bit components.
extern const PaletteEntry LogoPalette[kLogoPaletteSize];
