/*
 * Expands palette indices into four-byte pixels, resizing the caller's buffer to fit the picture.
 */
#include "web_host/rgba_image.h"

#include <cstddef>

namespace web {

void IndexedToRgba(const pc::IndexedImage& image, std::vector<std::uint8_t>& rgba) {
  rgba.resize(image.pixels.size() * 4);
  std::uint8_t* out = rgba.data();
  for (const std::uint8_t index : image.pixels) {
    // The palette packs three bytes per entry, so index 5 starts at byte 15.
    const std::size_t entry = std::size_t{index} * 3;
    out[0] = image.palette[entry];
    out[1] = image.palette[entry + 1];
    out[2] = image.palette[entry + 2];
    out[3] = 0xFF;
    out += 4;
  }
}

}  // namespace web
