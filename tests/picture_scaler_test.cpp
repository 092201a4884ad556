#include "linux_host/picture_scaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace host {
namespace {

// An image whose palette index i is the grey level i.
pc::IndexedImage GreyImage(int width, int height, std::vector<std::uint8_t> pixels) {
  pc::IndexedImage image;
  image.width = width;
  image.height = height;
  image.pixels = std::move(pixels);
  for (int i = 0; i < 256; ++i) {
    image.palette[i * 3] = image.palette[i * 3 + 1] = image.palette[i * 3 + 2] =
        static_cast<std::uint8_t>(i);
  }
  return image;
}

std::vector<int> Greys(const std::vector<std::uint32_t>& out) {
  std::vector<int> greys;
  for (const std::uint32_t pixel : out) greys.push_back(static_cast<int>(pixel & 0xFF));
  return greys;
}

TEST(PictureScalerTest, WholeMultiplesAreNearestNeighbour) {
  const pc::IndexedImage image = GreyImage(4, 2, {0, 10, 20, 30, 40, 50, 60, 70});
  PictureScaler scaler;
  std::vector<std::uint32_t> out;
  EXPECT_EQ(scaler.Scale(image, Size{12, 6}, out, false), (RowSpan{0, 6}));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 12; ++x) {
      EXPECT_EQ(out[y * 12 + x], 0xFF000000u + 0x010101u * image.pixels[(y / 3) * 4 + x / 3])
          << x << "," << y;
    }
  }
}

struct BlendCase {
  const char* name;
  int width;
  std::vector<int> expected;
};

// A black and a white pixel side by side, scaled to `width`: the whole-multiple
// pre-scale leaves one blended pixel at the edge, where plain bilinear would smear.
const BlendCase kBlendCases[] = {
    {"1.5 times", 3, {0, 128, 255}},
    {"2.5 times", 5, {0, 0, 128, 255, 255}},
    {"3.5 times", 7, {0, 0, 0, 128, 255, 255, 255}},
};

TEST(PictureScalerTest, BlendsOnlyAtPixelEdges) {
  for (const BlendCase& c : kBlendCases) {
    PictureScaler scaler;
    std::vector<std::uint32_t> out;
    scaler.Scale(GreyImage(2, 1, {0, 255}), Size{c.width, 1}, out, false);
    EXPECT_EQ(Greys(out), c.expected) << c.name;
  }
}

TEST(PictureScalerTest, RedrawsOnlyTheRowsThatChanged) {
  std::vector<std::uint8_t> pixels(320 * 200, 1);
  pc::IndexedImage image = GreyImage(320, 200, pixels);
  PictureScaler scaler;
  std::vector<std::uint32_t> out;
  const Size size{960, 720};  // 3 x 3.6
  EXPECT_EQ(scaler.Scale(image, size, out, false), (RowSpan{0, 720}));
  EXPECT_TRUE(scaler.Scale(image, size, out, false).empty());

  // The band's rows 185 to 192 scroll: output rows 665 to 694 show them (665 blends
  // row 184 with a little of row 185).
  for (int y = 185; y <= 192; ++y) image.pixels[y * 320 + 7] = 200;
  const RowSpan band = scaler.Scale(image, size, out, false);
  EXPECT_EQ(band, (RowSpan{665, 695}));

  // What was redrawn matches a scale from scratch.
  PictureScaler fresh;
  std::vector<std::uint32_t> expected;
  fresh.Scale(image, size, expected, false);
  EXPECT_EQ(out, expected);
}

TEST(PictureScalerTest, PaletteChangesAndRepaintsRedrawEverything) {
  pc::IndexedImage image = GreyImage(320, 200, std::vector<std::uint8_t>(320 * 200, 1));
  PictureScaler scaler;
  std::vector<std::uint32_t> out;
  scaler.Scale(image, Size{640, 480}, out, false);
  EXPECT_EQ(scaler.Scale(image, Size{640, 480}, out, true), (RowSpan{0, 480}));
  image.palette[3] = 99;  // index 1, red
  EXPECT_EQ(scaler.Scale(image, Size{640, 480}, out, false), (RowSpan{0, 480}));
  EXPECT_EQ(out[0], 0xFF630101u);
  EXPECT_EQ(scaler.Scale(image, Size{800, 600}, out, false), (RowSpan{0, 600}));
  EXPECT_EQ(out.size(), 800u * 600u);
}

}  // namespace
}  // namespace host
