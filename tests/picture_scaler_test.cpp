#include "linux_host/picture/picture_scaler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace host {
namespace {

// A picture whose palette index i is the grey level i.
struct GreyPicture {
  GreyPicture(int width, int height, std::vector<std::uint8_t> indices)
      : size{width, height}, pixels(std::move(indices)) {
    for (int i = 0; i < 256; ++i) {
      palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = static_cast<std::uint8_t>(i);
    }
  }
  PictureView view() const { return PictureView{size, pixels.data(), &palette}; }

  Size size;
  std::vector<std::uint8_t> pixels;
  std::array<std::uint8_t, 256 * 3> palette{};
};

// The scaler's output: `size` in 0xAARRGGBB, the rows one after the other.
struct Output {
  explicit Output(Size s) : size(s), pixels(static_cast<std::size_t>(s.width) * s.height) {}
  RowSpan Scale(PictureScaler& scaler, const GreyPicture& picture, const RowSet& changed = {},
                bool repaint = false) {
    return scaler.Scale(picture.view(), changed, repaint, size,
                        reinterpret_cast<std::uint8_t*>(pixels.data()),
                        size.width * static_cast<std::ptrdiff_t>(sizeof(std::uint32_t)));
  }
  std::vector<int> Greys() const {
    std::vector<int> greys;
    for (const std::uint32_t pixel : pixels) greys.push_back(static_cast<int>(pixel & 0xFF));
    return greys;
  }

  Size size;
  std::vector<std::uint32_t> pixels;
};

TEST(PictureScalerTest, WholeMultiplesAreNearestNeighbour) {
  const GreyPicture picture(4, 2, {0, 10, 20, 30, 40, 50, 60, 70});
  PictureScaler scaler;
  Output out(Size{12, 6});
  EXPECT_EQ(out.Scale(scaler, picture), (RowSpan{0, 6}));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 12; ++x) {
      EXPECT_EQ(out.pixels[y * 12 + x],
                0xFF000000u + 0x010101u * picture.pixels[(y / 3) * 4 + x / 3])
          << x << "," << y;
    }
  }
}

struct BlendCase {
  const char* name;
  Size size;
  std::vector<int> expected;
};

// A black and a white pixel side by side (or one above the other), scaled to
// `size`: the whole-multiple pre-scale leaves one blended pixel at the edge, where
// plain bilinear would smear.
const BlendCase kBlendCases[] = {
    {"1.5 times across", {3, 1}, {0, 128, 255}},
    {"2.5 times across", {5, 1}, {0, 0, 128, 255, 255}},
    {"3.5 times across", {7, 1}, {0, 0, 0, 128, 255, 255, 255}},
    {"2.5 times down", {1, 5}, {0, 0, 128, 255, 255}},
};

TEST(PictureScalerTest, BlendsOnlyAtPixelEdges) {
  for (const BlendCase& c : kBlendCases) {
    const bool across = c.size.height == 1;
    PictureScaler scaler;
    Output out(c.size);
    out.Scale(scaler, GreyPicture(across ? 2 : 1, across ? 1 : 2, {0, 255}));
    EXPECT_EQ(out.Greys(), c.expected) << c.name;
  }
}

TEST(PictureScalerTest, WritesInTheLayoutItIsGiven) {
  GreyPicture picture(1, 1, {7});
  picture.palette[21] = 0x11;  // index 7: red, green, blue
  picture.palette[22] = 0x22;
  picture.palette[23] = 0x33;
  PictureScaler scaler(PixelLayout{0, 8, 16, 0});
  Output out(Size{2, 2});
  out.Scale(scaler, picture);
  EXPECT_EQ(out.pixels, std::vector<std::uint32_t>(4, 0x00332211u));
}

// The band's rows of a 320 x 200 picture scroll in a 960 x 720 window (3 x 3.6).
class ChangedRowsTest : public testing::Test {
 protected:
  static constexpr Size kWindow{960, 720};

  void SetUp() override { ASSERT_EQ(out_.Scale(scaler_, picture_), (RowSpan{0, 720})); }

  // Draws a column into rows `first` to `last` and tells the scaler of them.
  RowSpan ChangeRows(int first, int last, std::uint8_t grey, int x) {
    RowSet changed;
    for (int y = first; y <= last; ++y) {
      picture_.pixels[y * 320 + x] = grey;
      changed.set(y);
    }
    return out_.Scale(scaler_, picture_, changed);
  }
  void ExpectAsScaledFromScratch() {
    PictureScaler fresh;
    Output expected(kWindow);
    expected.Scale(fresh, picture_);
    EXPECT_EQ(out_.pixels, expected.pixels);
  }

  GreyPicture picture_{320, 200, std::vector<std::uint8_t>(320 * 200, 1)};
  PictureScaler scaler_;
  Output out_{kWindow};
};

TEST_F(ChangedRowsTest, NothingChangedWritesNothing) {
  EXPECT_TRUE(out_.Scale(scaler_, picture_).empty());
}

TEST_F(ChangedRowsTest, TheBandRedrawsItsOutputRowsOnly) {
  // Rows 185 to 192: output rows 665 to 694 show them (665 blends row 184 with a
  // little of row 185). Rows outside are left alone: a marker there stays.
  out_.pixels[0] = 0x12345678u;
  EXPECT_EQ(ChangeRows(185, 192, 200, 7), (RowSpan{665, 695}));
  EXPECT_EQ(out_.pixels[0], 0x12345678u);
  out_.pixels[0] = 0xFF010101u;
  ExpectAsScaledFromScratch();
  // Frame after frame, each change lands as a fresh scale would draw it.
  for (int frame = 0; frame < 5; ++frame) ChangeRows(185, 192, 40 + frame, 9 + frame * 2);
  ExpectAsScaledFromScratch();
}

TEST_F(ChangedRowsTest, RowsFarApartAreEachRedrawn) {
  RowSet changed;
  picture_.pixels[0] = 90;
  picture_.pixels[199 * 320 + 319] = 91;
  changed.set(0);
  changed.set(199);
  EXPECT_EQ(out_.Scale(scaler_, picture_, changed), (RowSpan{0, 720}));
  ExpectAsScaledFromScratch();
}

TEST_F(ChangedRowsTest, APaletteChangeRepaintsEverything) {
  picture_.palette[3] = 99;  // index 1, red: every pixel
  EXPECT_EQ(out_.Scale(scaler_, picture_), (RowSpan{0, 720}));
  EXPECT_EQ(out_.pixels[0], 0xFF630101u);
  EXPECT_EQ(out_.pixels.back(), 0xFF630101u);
  ExpectAsScaledFromScratch();
}

TEST_F(ChangedRowsTest, ARepaintOrANewSizeRedrawsEverything) {
  EXPECT_EQ(out_.Scale(scaler_, picture_, RowSet{}, true), (RowSpan{0, 720}));
  Output smaller(Size{800, 600});
  EXPECT_EQ(smaller.Scale(scaler_, picture_), (RowSpan{0, 600}));
}

}  // namespace
}  // namespace host
