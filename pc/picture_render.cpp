#include "pc/picture_render.h"

#include <cstdint>

#include "pc/rom_font.h"

namespace pc {
namespace {

constexpr int kGraphicsWidth = 320;
constexpr int kGraphicsHeight = 200;

void RenderGraphics(const Picture& picture, IndexedImage& image) {
  image.width = kGraphicsWidth;
  image.height = kGraphicsHeight;
  image.pixels.assign(picture.pixels.begin(), picture.pixels.end());
}

void RenderText(const Picture& picture, const Rom& rom, IndexedImage& image) {
  image.width = kTextColumns * kTextCellWidth;
  image.height = kTextRows * kTextCellHeight;
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const int cell = (row * kTextColumns + column) * 2;
      const std::uint8_t character = picture.text[cell];
      const std::uint8_t attribute = picture.text[cell + 1];
      const std::uint8_t foreground = attribute & 0x0F;
      const std::uint8_t background = attribute >> 4;
      for (int y = 0; y < kTextCellHeight; ++y) {
        const std::uint8_t glyph_row =
            character < kRomFontGlyphs
                ? RomRead(rom, static_cast<std::uint16_t>(kRomFontOffset + character * 8 + y / 2))
                : 0;
        std::uint8_t* out = image.pixels.data() +
                            static_cast<std::size_t>(row * kTextCellHeight + y) * image.width +
                            column * kTextCellWidth;
        for (int x = 0; x < kTextCellWidth; ++x) {
          out[x] = (glyph_row & (0x80 >> x)) != 0 ? foreground : background;
        }
      }
    }
  }
}

}  // namespace

IndexedImage RenderPicture(const Picture& picture, const Rom& rom) {
  IndexedImage image;
  for (std::size_t i = 0; i < picture.dac.size(); ++i) image.palette[i] = DacTo8Bit(picture.dac[i]);
  if (picture.mode == 0x13) {
    RenderGraphics(picture, image);
  } else {
    RenderText(picture, rom, image);
  }
  return image;
}

}  // namespace pc
