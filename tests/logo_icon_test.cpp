// The icon drawn from the logo: nearest-neighbour scaling onto a black square,
// colours as the DAC shows them.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "tools/logo_icon/icon_picture.h"
#include "tools/logo_tables/png_reader.h"

namespace {

using Colour = std::tuple<int, int, int>;

Colour At(const RgbPicture& icon, int x, int y) {
  const std::uint8_t* pixel = &icon.pixels[(static_cast<std::size_t>(y) * icon.width + x) * 3];
  return {pixel[0], pixel[1], pixel[2]};
}

// A 4 x 2 logo of four colours, each stored as a 6-bit value x 4.
IndexedPicture FourColourLogo() {
  IndexedPicture logo{.width = 4, .height = 2, .bit_depth = 8, .colour_type = 3};
  logo.pixels = {1, 2, 3, 0,  //
                 3, 2, 1, 0};
  logo.palette = {{0, 0, 0}, {252, 0, 0}, {0, 4, 0}, {128, 128, 220}};
  return logo;
}

TEST(LogoIconTest, EachLogoPixelBecomesABlockCentredOnBlack) {
  const RgbPicture icon = DrawIcon(FourColourLogo(), 8);
  ASSERT_EQ(icon.width, 8);
  ASSERT_EQ(icon.height, 8);
  ASSERT_EQ(icon.pixels.size(), 8u * 8u * 3u);
  // 63 -> 255, 1 -> 4, 32 -> 130, 55 -> 223: (c << 2) | (c >> 4).
  const Colour black{0, 0, 0}, red{255, 0, 0}, green{0, 4, 0}, grey{130, 130, 223};
  const Colour rows[2][4] = {{red, green, grey, black}, {grey, green, red, black}};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The 8 x 4 logo sits in rows 2 to 5.
      const Colour expected = y < 2 || y > 5 ? black : rows[(y - 2) / 2][x / 2];
      EXPECT_EQ(At(icon, x, y), expected) << "at " << x << ", " << y;
    }
  }
}

TEST(LogoIconTest, IconsOfTheRealLogoHoldOnlyItsColours) {
  const PngReadResult read = ReadIndexedPng("assets/logo.png");
  ASSERT_EQ(read.error, "");
  std::set<Colour> logo_colours{{0, 0, 0}};
  for (const Rgb8& stored : read.picture.palette) {
    const auto shown = [](int c) { return (c / 4) << 2 | (c / 4) >> 4; };
    logo_colours.insert({shown(stored.red), shown(stored.green), shown(stored.blue)});
  }
  for (const int size : {32, 48, 64, 128, 256}) {
    const RgbPicture icon = DrawIcon(read.picture, size);
    ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(size) * size * 3) << size;
    std::set<Colour> seen;
    int lit_top = size, lit_bottom = -1;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const Colour colour = At(icon, x, y);
        seen.insert(colour);
        if (colour != Colour{0, 0, 0}) {
          lit_top = std::min(lit_top, y);
          lit_bottom = std::max(lit_bottom, y);
        }
      }
    }
    for (const Colour& colour : seen) {
      EXPECT_TRUE(logo_colours.count(colour)) << size << ": a colour the logo lacks";
    }
    EXPECT_GT(seen.size(), 8u) << size;
    // The 288 x 102 logo is centred: as much black above it as below, give or take a row.
    const int logo_height = (102 * size + 144) / 288;
    EXPECT_GE(lit_top, (size - logo_height) / 2) << size;
    EXPECT_LE(lit_bottom, (size - logo_height) / 2 + logo_height - 1) << size;
  }
}

}  // namespace
