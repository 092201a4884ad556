/*
 * Checks the arithmetic that places a picture in a window, with no window opened. DisplayShape
 * gives the shape to show, LetterboxRect fits that shape into the drawable, and PreScaleFactor
 * takes the resulting size to choose whole factors for the image. WindowSize starts from the same
 * shape to pick the size of the window.
 */
#include "linux_host/window/window_layout.h"

#include <gtest/gtest.h>

#include "linux_host/picture/picture_scaler.h"

namespace host {
namespace {

constexpr Size kGraphics{320, 200};
constexpr Size kText{640, 400};

TEST(DisplayShapeTest, FourThreeOrTheImagesOwnShape) {
  EXPECT_EQ(DisplayShape(kGraphics, false), (Size{320, 240}));
  EXPECT_EQ(DisplayShape(kGraphics, true), kGraphics);
  EXPECT_EQ(DisplayShape(kText, false), (Size{640, 480}));
  EXPECT_EQ(DisplayShape(kText, true), kText);
}

// `picture` is the expected place inside `drawable`, and `pre_scale` the whole factor for each
// axis, which may differ.
struct LayoutCase {
  const char* name;
  Size image;
  bool square_pixels;
  Size drawable;
  Rect picture;
  Size pre_scale;
};

// In the odd-sized case, the full width of 1001 gives a height of 750.75, rounded to 751, and (999
// - 751) / 2 leaves 124 above. Factors round down but never below 1: 2400 / 320 = 7.5 gives 7, and
// 200 / 320 gives 1.
const LayoutCase kLayoutCases[] = {
    {"three times 4:3", kGraphics, false, {960, 720}, {0, 0, 960, 720}, {3, 3}},
    {"wide window, bars left and right", kGraphics, false, {1280, 720}, {160, 0, 960, 720}, {3, 3}},
    {"tall window, bars above and below", kGraphics, false, {800, 800}, {0, 100, 800, 600}, {2, 3}},
    {"high-DPI drawable", kGraphics, false, {2880, 1800}, {240, 0, 2400, 1800}, {7, 9}},
    {"odd size rounds and centres", kGraphics, false, {1001, 999}, {0, 124, 1001, 751}, {3, 3}},
    {"square pixels, whole multiple", kGraphics, true, {1280, 800}, {0, 0, 1280, 800}, {4, 4}},
    {"square pixels, square window", kGraphics, true, {1000, 1000}, {0, 187, 1000, 625}, {3, 3}},
    {"smaller than the image", kGraphics, false, {200, 150}, {0, 0, 200, 150}, {1, 1}},
    {"text mode 4:3", kText, false, {960, 720}, {0, 0, 960, 720}, {1, 1}},
    {"text mode, full HD", kText, false, {1920, 1080}, {240, 0, 1440, 1080}, {2, 2}},
};

TEST(LetterboxTest, PlacesThePictureAndChoosesThePreScale) {
  for (const LayoutCase& c : kLayoutCases) {
    const Rect picture = LetterboxRect(c.drawable, DisplayShape(c.image, c.square_pixels));
    EXPECT_EQ(picture, c.picture) << c.name << ": got " << picture.x << "," << picture.y << " "
                                  << picture.width << "x" << picture.height;
    const Size factor = PreScaleFactor(c.image, Size{picture.width, picture.height});
    EXPECT_EQ(factor, c.pre_scale) << c.name << ": got " << factor.width << "x" << factor.height;
    // The pre-scaled image never needs to grow by 2 or more in the smooth scale.
    if (picture.width >= c.image.width) {
      // Checked only where the picture is at least as wide as the image, since a smaller one is
      // not enlarged at all.
      EXPECT_LT(picture.width, 2 * c.image.width * factor.width) << c.name;
    }
    if (picture.height >= c.image.height) {
      EXPECT_LT(picture.height, 2 * c.image.height * factor.height) << c.name;
    }
  }
}

TEST(LetterboxTest, ContainsCoversExactlyThePicture) {
  const Rect picture{160, 0, 960, 720};
  EXPECT_TRUE(picture.Contains(160, 0));
  // The right and bottom edges are outside: 160 + 960 = 1120 is the first column past the picture.
  EXPECT_TRUE(picture.Contains(1119, 719));
  EXPECT_FALSE(picture.Contains(159, 300));
  EXPECT_FALSE(picture.Contains(1120, 300));
  EXPECT_FALSE(picture.Contains(500, 720));
}

// A `scale` of 0 lets the usable display size decide; any other value is the multiple itself.
struct WindowSizeCase {
  const char* name;
  bool square_pixels;
  Size usable;
  int scale;
  Size expected;
};

// The automatic choice leaves room to spare: on 1920x1050, four times 320x240 would fit, yet three
// times is expected. It never goes below the picture's own size, and a given scale may exceed the
// display, as 1600x1000 does on 1280x1024.
const WindowSizeCase kWindowSizeCases[] = {
    {"1280x1024 display", false, {1280, 1024}, 0, {960, 720}},
    {"1280x1024 display, square pixels", true, {1280, 1024}, 0, {960, 600}},
    {"full HD less a panel", false, {1920, 1050}, 0, {960, 720}},
    {"full HD less a panel, square pixels", true, {1920, 1050}, 0, {1280, 800}},
    {"4K", false, {3840, 2160}, 0, {2560, 1920}},
    {"a display smaller than the picture", false, {300, 200}, 0, {320, 240}},
    {"--scale 2", false, {3840, 2160}, 2, {640, 480}},
    {"--scale 5, square pixels", true, {1280, 1024}, 5, {1600, 1000}},
};

TEST(WindowSizeTest, LargestWholeMultipleThatFitsOrTheGivenScale) {
  for (const WindowSizeCase& c : kWindowSizeCases) {
    EXPECT_EQ(WindowSize(DisplayShape(kGraphics, c.square_pixels), c.usable, c.scale), c.expected)
        << c.name;
  }
}

}  // namespace
}  // namespace host
