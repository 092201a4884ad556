#include "linux_host/recording/recording_picture.h"

#include <cstdint>

#include "pc/picture_render.h"
#include "pc/rom_font.h"

namespace host {
namespace {

constexpr int kCellWidth = kRecordingWidth / pc::kTextColumns;
constexpr int kCellHeight = kRecordingHeight / pc::kTextRows;

void RenderHalfText(const pc::Picture& picture, const pc::Rom& rom, pc::IndexedImage& image) {
  image.width = kRecordingWidth;
  image.height = kRecordingHeight;
  image.pixels.assign(static_cast<std::size_t>(kRecordingWidth) * kRecordingHeight, 0);
  for (int row = 0; row < pc::kTextRows; ++row) {
    for (int column = 0; column < pc::kTextColumns; ++column) {
      const int cell = (row * pc::kTextColumns + column) * 2;
      const std::uint8_t character = picture.text[cell];
      const std::uint8_t attribute = picture.text[cell + 1];
      for (int y = 0; y < kCellHeight; ++y) {
        const std::uint8_t glyph_row =
            character < pc::kRomFontGlyphs
                ? pc::RomRead(rom,
                              static_cast<std::uint16_t>(pc::kRomFontOffset + character * 8 + y))
                : 0;
        std::uint8_t* out = image.pixels.data() +
                            static_cast<std::size_t>(row * kCellHeight + y) * kRecordingWidth +
                            column * kCellWidth;
        for (int x = 0; x < kCellWidth; ++x) {
          const bool lit = (glyph_row & (0xC0 >> (x * 2))) != 0;
          out[x] = lit ? attribute & 0x0F : attribute >> 4;
        }
      }
    }
  }
}

}  // namespace

pc::IndexedImage RenderRecordingPicture(const pc::Picture& picture, const pc::Rom& rom) {
  if (picture.mode == 0x13) return pc::RenderPicture(picture, rom);
  pc::IndexedImage image;
  for (std::size_t i = 0; i < picture.dac.size(); ++i)
    image.palette[i] = pc::DacTo8Bit(picture.dac[i]);
  RenderHalfText(picture, rom, image);
  return image;
}

}  // namespace host
