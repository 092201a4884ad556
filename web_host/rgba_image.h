// An indexed picture as the canvas takes it: red, green, blue and alpha bytes
// per pixel, row by row, each pixel its palette entry, fully opaque.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/picture.h"

namespace web {

void IndexedToRgba(const pc::IndexedImage& image, std::vector<std::uint8_t>& rgba);

}  // namespace web
