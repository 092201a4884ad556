#include "pc/picture_render.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "linux_host/recording/recording_picture.h"

namespace {

using pc::IndexedImage;
using pc::Picture;
using pc::Rom;

TEST(DacTo8BitTest, SpreadsSixBitsOverTheFullRange) {
  EXPECT_EQ(pc::DacTo8Bit(0), 0);
  EXPECT_EQ(pc::DacTo8Bit(1), 4);
  EXPECT_EQ(pc::DacTo8Bit(16), 65);
  EXPECT_EQ(pc::DacTo8Bit(32), 130);
  EXPECT_EQ(pc::DacTo8Bit(42), 170);
  EXPECT_EQ(pc::DacTo8Bit(48), 195);
  EXPECT_EQ(pc::DacTo8Bit(63), 255);
  for (std::uint8_t c = 1; c < 64; ++c) {
    EXPECT_GT(pc::DacTo8Bit(c), pc::DacTo8Bit(c - 1)) << int{c};
    EXPECT_EQ(pc::DacTo8Bit(c) >> 2, c) << int{c};
  }
}

TEST(RenderPictureTest, GraphicsModeKeepsTheIndicesAndConvertsTheWholeDac) {
  auto picture = std::make_unique<Picture>();
  picture->mode = 0x13;
  for (std::size_t i = 0; i < picture->pixels.size(); ++i) {
    picture->pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  }
  // Each of the 64 levels in red, mirrored in green, halved in blue.
  for (int index = 0; index < 256; ++index) {
    const int level = index % 64;
    picture->dac[index * 3] = static_cast<std::uint8_t>(level);
    picture->dac[index * 3 + 1] = static_cast<std::uint8_t>(63 - level);
    picture->dac[index * 3 + 2] = static_cast<std::uint8_t>(level / 2);
  }
  const Rom rom{};

  const IndexedImage image = pc::RenderPicture(*picture, rom);

  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 200);
  EXPECT_EQ(image.pixels,
            std::vector<std::uint8_t>(picture->pixels.begin(), picture->pixels.end()));
  for (int index = 0; index < 256; ++index) {
    const int level = index % 64;
    EXPECT_EQ(image.palette[index * 3], pc::DacTo8Bit(static_cast<std::uint8_t>(level))) << index;
    EXPECT_EQ(image.palette[index * 3 + 1], pc::DacTo8Bit(static_cast<std::uint8_t>(63 - level)))
        << index;
    EXPECT_EQ(image.palette[index * 3 + 2], pc::DacTo8Bit(static_cast<std::uint8_t>(level / 2)))
        << index;
  }
  EXPECT_EQ(image.palette[0 * 3], 0);
  EXPECT_EQ(image.palette[63 * 3], 255);
  EXPECT_EQ(image.palette[32 * 3], 130);
}

class TextRenderTest : public ::testing::Test {
 protected:
  static constexpr int kRow = 2;
  static constexpr int kColumn = 5;
  static constexpr std::uint8_t kCharacter = 'A';
  static constexpr std::uint8_t kGlyph[8] = {0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0xAA, 0x01};

  void SetUp() override {
    // Every other ROM byte set, so that a glyph read from the wrong place shows.
    rom_->bytes.fill(0xFF);
    for (int r = 0; r < 8; ++r) rom_->bytes[pc::kRomFontOffset + kCharacter * 8 + r] = kGlyph[r];
    picture_->mode = 0x03;
    for (int i = 0; i < 16 * 3; ++i) picture_->dac[i] = static_cast<std::uint8_t>(i + 10);
  }

  void SetCell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
    picture_->text[(row * pc::kTextColumns + column) * 2] = character;
    picture_->text[(row * pc::kTextColumns + column) * 2 + 1] = attribute;
  }

  static std::uint8_t Pixel(const IndexedImage& image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y) * image.width + x];
  }

  std::unique_ptr<Rom> rom_ = std::make_unique<Rom>();
  std::unique_ptr<Picture> picture_ = std::make_unique<Picture>();
};

TEST_F(TextRenderTest, DrawsACellWithTheRomGlyphInItsAttributeColours) {
  SetCell(kRow, kColumn, kCharacter, 0x1E);  // yellow on blue

  const IndexedImage image = pc::RenderPicture(*picture_, *rom_);

  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool set = (kGlyph[y / 2] & (0x80 >> x)) != 0;
      EXPECT_EQ(Pixel(image, kColumn * 8 + x, kRow * 16 + y), set ? 0x0E : 0x01)
          << "x " << x << " y " << y;
    }
  }
  // The cells around it: character 0, attribute 0, a glyph of 0xFF rows drawn in colour 0.
  for (const auto& [x, y] : {std::pair{kColumn * 8 - 1, kRow * 16},
                             {kColumn * 8 + 8, kRow * 16},
                             {kColumn * 8, kRow * 16 - 1},
                             {kColumn * 8, kRow * 16 + 16}}) {
    EXPECT_EQ(Pixel(image, x, y), 0) << x << "," << y;
  }
  for (int i = 0; i < 16 * 3; ++i) {
    EXPECT_EQ(image.palette[i], pc::DacTo8Bit(static_cast<std::uint8_t>(i + 10))) << i;
  }
}

// Recordings fit the text screen into 320 x 200: cells of 4 x 8, each glyph row
// once, a pixel lit where either of its two glyph columns is.
TEST_F(TextRenderTest, RecordingsHalveTheTextScreenKeepingEveryStroke) {
  SetCell(kRow, kColumn, kCharacter, 0x1E);

  const IndexedImage image = host::RenderRecordingPicture(*picture_, *rom_);

  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  // 0x81: the outer columns; 0x18: the middle two, in two halves; 0xAA: every half.
  const std::uint8_t expected_rows[8] = {0x9, 0x9, 0x6, 0x6, 0xC, 0x3, 0xF, 0x1};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool set = (expected_rows[y] & (0x8 >> x)) != 0;
      EXPECT_EQ(Pixel(image, kColumn * 4 + x, kRow * 8 + y), set ? 0x0E : 0x01)
          << "x " << x << " y " << y;
    }
  }
  EXPECT_EQ(Pixel(image, kColumn * 4 - 1, kRow * 8), 0);
  EXPECT_EQ(Pixel(image, kColumn * 4 + 4, kRow * 8 + 7), 0);
  for (int i = 0; i < 16 * 3; ++i) {
    EXPECT_EQ(image.palette[i], pc::DacTo8Bit(static_cast<std::uint8_t>(i + 10))) << i;
  }
}

// Any cell size: a glyph pixel drawn over several pixels, or several glyph
// pixels as one, lit when any of them is.
TEST_F(TextRenderTest, DrawsTheGlyphAtAnyCellSize) {
  SetCell(kRow, kColumn, kCharacter, 0x1E);
  struct Case {
    pc::TextCell cell;
    std::vector<std::uint16_t> rows;  // the cell's pixel rows, the leftmost pixel the highest bit
  };
  const Case cases[] = {
      {{8, 8}, {0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0xAA, 0x01}},
      // Glyph rows 0-1, 2-3, 4-5 and 6-7 as one, and columns in pairs.
      {{4, 4}, {0x9, 0x6, 0xF, 0xF}},
      {{16, 8}, {0xC003, 0x300C, 0x0C30, 0x03C0, 0xFF00, 0x00FF, 0xCCCC, 0x0003}},
  };
  for (const Case& c : cases) {
    const IndexedImage image = pc::RenderPicture(*picture_, *rom_, c.cell);
    ASSERT_EQ(image.width, 80 * c.cell.width);
    ASSERT_EQ(image.height, 25 * c.cell.height);
    for (int y = 0; y < c.cell.height; ++y) {
      for (int x = 0; x < c.cell.width; ++x) {
        const bool set = (c.rows[y] >> (c.cell.width - 1 - x) & 1) != 0;
        EXPECT_EQ(Pixel(image, kColumn * c.cell.width + x, kRow * c.cell.height + y),
                  set ? 0x0E : 0x01)
            << c.cell.width << " x " << c.cell.height << ": x " << x << " y " << y;
      }
    }
  }
}

TEST_F(TextRenderTest, CoversTheWholeScreenFromTheFirstToTheLastCell) {
  SetCell(0, 0, kCharacter, 0x07);
  SetCell(pc::kTextRows - 1, pc::kTextColumns - 1, kCharacter, 0x70);

  const IndexedImage image = pc::RenderPicture(*picture_, *rom_);

  // Row 0 of the glyph is 0x81: its first and last pixel are set.
  EXPECT_EQ(Pixel(image, 0, 0), 0x07);
  EXPECT_EQ(Pixel(image, 1, 0), 0x00);
  EXPECT_EQ(Pixel(image, 639, 384), 0x00);
  EXPECT_EQ(Pixel(image, 638, 384), 0x07);
  // Row 7 of the glyph is 0x01, doubled into the cell's last two pixel rows.
  EXPECT_EQ(Pixel(image, 639, 399), 0x00);
  EXPECT_EQ(Pixel(image, 639, 398), 0x00);
  EXPECT_EQ(Pixel(image, 632, 399), 0x07);
}

TEST_F(TextRenderTest, CodesBeyondTheRomFontShowAsEmptyCells) {
  SetCell(kRow, kColumn, 200, 0x4F);

  const IndexedImage image = pc::RenderPicture(*picture_, *rom_);

  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(image, kColumn * 8 + x, kRow * 16 + y), 0x04);
  }
}

}  // namespace
