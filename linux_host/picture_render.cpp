/*
 * Turns a captured picture of the PC's screen into palette indices with an 8-bit palette.
 * RenderPicture converts the DAC entries first, as both kinds of picture need them, then picks the
 * renderer by video mode. Mode 0x13 already holds one index per pixel and is copied; in other
 * modes the text memory is drawn cell by cell with glyphs from the ROM.
 */
#include "linux_host/picture_render.h"

#include <cstdint>

#include "pc/rom_font.h"

namespace host {
namespace {

constexpr int kGraphicsWidth = 320;
constexpr int kGraphicsHeight = 200;

void RenderGraphics(const pc::Picture& picture, pc::IndexedImage& image) {
  image.width = kGraphicsWidth;
  image.height = kGraphicsHeight;
  image.pixels.assign(picture.pixels.begin(), picture.pixels.end());
}

void RenderText(const pc::Picture& picture, const pc::Rom& rom, pc::IndexedImage& image) {
  image.width = pc::kTextColumns * kTextCellWidth;
  image.height = pc::kTextRows * kTextCellHeight;
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
  for (int row = 0; row < pc::kTextRows; ++row) {
    for (int column = 0; column < pc::kTextColumns; ++column) {
      const int cell = (row * pc::kTextColumns + column) * 2;
      const std::uint8_t character = picture.text[cell];
      const std::uint8_t attribute = picture.text[cell + 1];
      const std::uint8_t foreground = attribute & 0x0F;
      // All four upper bits choose the background, so there are sixteen of them and no blink bit:
      // 0x9F gives foreground 15 on background 9.
      const std::uint8_t background = attribute >> 4;
      for (int y = 0; y < kTextCellHeight; ++y) {
        // Each of a glyph's eight rows is shown twice, hence y / 2: for character 65, y = 6 and y
        // = 7 both read byte 65 * 8 + 3 = 523 of the font. Characters from kRomFontGlyphs on get
        // an empty row, so their cell shows background alone.
        const std::uint8_t glyph_row =
            character < pc::kRomFontGlyphs
                ? pc::RomRead(
                      rom, static_cast<std::uint16_t>(pc::kRomFontOffset + character * 8 + y / 2))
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

pc::IndexedImage RenderPicture(const pc::Picture& picture, const pc::Rom& rom) {
  pc::IndexedImage image;
  for (std::size_t i = 0; i < picture.dac.size(); ++i)
    image.palette[i] = pc::DacTo8Bit(picture.dac[i]);
  if (picture.mode == 0x13) {
    RenderGraphics(picture, image);
  } else {
    RenderText(picture, rom, image);
  }
  return image;
}

}  // namespace host
