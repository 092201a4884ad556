#include "pc/picture_render.h"

#include <algorithm>
#include <cstdint>

namespace pc {
namespace {

constexpr int kGlyphSide = 8;

// The glyph's rows or columns, first and one past the last, that pixel `at` of a
// cell `side` pixels long covers: one drawn larger, or several drawn as one.
struct GlyphSpan {
  int first;
  int end;
};
constexpr GlyphSpan SpanOf(int at, int side) {
  const int first = at * kGlyphSide / side;
  return {first, std::max(first + 1, (at + 1) * kGlyphSide / side)};
}

// The bits of a glyph row that pixel `x` of a cell `width` wide covers.
constexpr std::uint8_t ColumnMask(int x, int width) {
  const GlyphSpan span = SpanOf(x, width);
  return static_cast<std::uint8_t>((0xFF >> span.first) & ~(0xFF >> span.end));
}

// The glyph rows that pixel row `y` of a cell `height` high covers, as one.
std::uint8_t GlyphRows(const Rom& rom, std::uint8_t character, int y, int height) {
  const GlyphSpan span = SpanOf(y, height);
  std::uint8_t bits = 0;
  for (int row = span.first; row < span.end; ++row) bits |= RomGlyphRow(rom, character, row);
  return bits;
}

void RenderText(const Picture& picture, const Rom& rom, TextCell size, IndexedImage& image) {
  image.width = kTextColumns * size.width;
  image.height = kTextRows * size.height;
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const int cell = (row * kTextColumns + column) * 2;
      const std::uint8_t character = picture.text[cell];
      const std::uint8_t attribute = picture.text[cell + 1];
      const std::uint8_t foreground = attribute & 0x0F;
      const std::uint8_t background = attribute >> 4;
      for (int y = 0; y < size.height; ++y) {
        const std::uint8_t glyph_row = GlyphRows(rom, character, y, size.height);
        std::uint8_t* out = image.pixels.data() +
                            static_cast<std::size_t>(row * size.height + y) * image.width +
                            column * size.width;
        for (int x = 0; x < size.width; ++x) {
          out[x] = (glyph_row & ColumnMask(x, size.width)) != 0 ? foreground : background;
        }
      }
    }
  }
}

}  // namespace

IndexedImage RenderPicture(const Picture& picture, const Rom& rom, TextCell cell) {
  IndexedImage image;
  image.palette = DacTo8Bit(picture.dac);
  if (picture.mode == kGraphicsMode) {
    image.width = kGraphicsWidth;
    image.height = kGraphicsHeight;
    image.pixels.assign(picture.pixels.begin(), picture.pixels.end());
  } else {
    RenderText(picture, rom, cell, image);
  }
  return image;
}

}  // namespace pc
