/*
 * Scales an indexed logo to the width of a square RGB picture and centres it vertically. Each icon
 * pixel is traced back to one logo pixel, whose palette entry is turned into the colour the DAC
 * would show.
 */
#include "tools/logo_icon/icon_picture.h"

#include <cstddef>

#include "pc/picture.h"

namespace {

// The source pixel under the centre of destination pixel `i` of `count`.
int SourceIndex(int i, int count, int source_count) {
  // With 4 source pixels for 2, i = 0 gives 4 / 4 = 1 and i = 1 gives 12 / 4 = 3. For any i below
  // count the result stays below source_count.
  return static_cast<int>((2LL * i + 1) * source_count / (2LL * count));
}

Rgb8 ShownColour(const Rgb8& stored) {
  return {pc::DacTo8Bit(static_cast<std::uint8_t>(stored.red / 4)),
          pc::DacTo8Bit(static_cast<std::uint8_t>(stored.green / 4)),
          pc::DacTo8Bit(static_cast<std::uint8_t>(stored.blue / 4))};
}

}  // namespace

RgbPicture DrawIcon(const IndexedPicture& logo, int size) {
  RgbPicture icon{.width = size, .height = size};
  icon.pixels.assign(static_cast<std::size_t>(size) * size * 3, 0);
  // Adding half the width before dividing rounds the height to the nearest pixel.
  const int logo_height =
      static_cast<int>((static_cast<long long>(logo.height) * size + logo.width / 2) / logo.width);
  const int top = (size - logo_height) / 2;
  for (int y = 0; y < logo_height; ++y) {
    const int source_y = SourceIndex(y, logo_height, logo.height);
    for (int x = 0; x < size; ++x) {
      const int source_x = SourceIndex(x, size, logo.width);
      const std::uint8_t index =
          logo.pixels[static_cast<std::size_t>(source_y) * logo.width + source_x];
      // An index with no palette entry is drawn black.
      const Rgb8 colour = index < logo.palette.size() ? ShownColour(logo.palette[index]) : Rgb8{};
      std::uint8_t* pixel = &icon.pixels[(static_cast<std::size_t>(top + y) * size + x) * 3];
      pixel[0] = colour.red;
      pixel[1] = colour.green;
      pixel[2] = colour.blue;
    }
  }
  return icon;
}
