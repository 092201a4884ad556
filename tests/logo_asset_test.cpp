// The logo picture's rules, on pictures made in memory that break one rule
// each, and on the real asset together with the tables the build made from it.
#include <png.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "assets/logo_tables.h"
#include "gtest/gtest.h"
#include "tests/support/case_name.h"
#include "tests/support/temp_folder.h"
#include "tools/logo_tables/logo_rules.h"
#include "tools/logo_tables/png_reader.h"

namespace {

// The last column and row, 287 and 101, for reaching the corners.
constexpr int kRight = kLogoWidth - 1;
constexpr int kBottom = kLogoHeight - 1;

// The colours that the intro relies on, written out here once more so that a
// slip in the checker's own table shows.
const PaletteEntry kRequiredColours[] = {
    {1, 4, 0, 0},      {206, 49, 35, 39}, {208, 51, 35, 39}, {210, 53, 35, 39}, {211, 49, 37, 41},
    {212, 49, 37, 43}, {214, 51, 39, 41}, {215, 51, 39, 43}, {218, 55, 41, 45},
};

// Gives the 216 indices that the logo uses besides the background: 1 to 218 without 72 and 117.
// Callers rely on the ascending order, both to work out which pixel holds which index and to
// compare with the palette table.
std::vector<int> RampIndices() {
  std::vector<int> indices;
  for (int index = 1; index <= 218; ++index) {
    if (index != 72 && index != 117) {
      indices.push_back(index);
    }
  }
  return indices;
}

// Takes components as 6-bit values and stores them as bytes four times as large, so 55 becomes
// 220. DacColour undoes this with a shift to the right.
void SetColour(IndexedPicture& picture, int index, int red, int green, int blue) {
  picture.palette[index] = {static_cast<uint8_t>(red << 2), static_cast<uint8_t>(green << 2),
                            static_cast<uint8_t>(blue << 2)};
}

// Returns a reference so that a case can repaint one pixel. The row length comes from the
// picture's own width, and x and y must lie inside the picture.
uint8_t& At(IndexedPicture& picture, int x, int y) {
  return picture.pixels[y * picture.width + x];
}

// A picture that keeps every rule: rows 0 to 30, pixels (0, 31) to (14, 31)
// and the two bottom corners are background; the other pixels, from (15, 31)
// on, cycle through the 216 other indices in ascending order.
IndexedPicture ValidPicture() {
  IndexedPicture picture;
  picture.width = kLogoWidth;
  picture.height = kLogoHeight;
  picture.bit_depth = 8;
  picture.colour_type = kPngIndexedColourType;
  // The entries start out black, and nothing below colours 255, so the background already has the
  // colour it must have.
  picture.palette.resize(256);
  const std::vector<int> ramp = RampIndices();
  for (const int index : ramp) {
    // The divisors keep each component within the allowed 0 to 55: the largest, for index 218, is
    // 218 / 4 = 54.
    SetColour(picture, index, index / 4, index / 5, index / 6);
  }
  // Must follow the ramp, since it overwrites nine of its colours. The ramp gives index 206 the
  // colour (51, 41, 34), where the intro needs (49, 35, 39).
  for (const PaletteEntry& row : kRequiredColours) {
    SetColour(picture, row.index, row.red, row.green, row.blue);
  }
  picture.pixels.assign(kLogoWidth * kLogoHeight, kBackgroundIndex);
  // The first 31 * 288 + 15 = 8943 pixels stay background, and the two bottom corners bring that
  // to the exact 8945 that the rules ask for. The 216 indices share the rest, over 90 pixels each,
  // so changing a single pixel never leaves an index unused.
  const size_t first = 31 * kLogoWidth + 15;
  for (size_t i = first; i < picture.pixels.size(); ++i) {
    picture.pixels[i] = static_cast<uint8_t>(ramp[(i - first) % ramp.size()]);
  }
  // Has to come after the fill, which has painted both corners with ramp indices.
  At(picture, 0, kBottom) = At(picture, kRight, kBottom) = kBackgroundIndex;
  return picture;
}

// Paints pixels from the bottom up with the index until it covers as many as
// the background; the background keeps its pixels.
void MakeAsFrequentAsBackground(IndexedPicture& picture, uint8_t index) {
  // Pixels that already hold the index count too. The loop stops only on the count, so the picture
  // needs enough pixels that are not background; a valid one has over 20,000. Painting from the
  // bottom leaves many full cycles of the ramp above, so every other index stays in use and only
  // the frequency rule breaks.
  int count = static_cast<int>(std::count(picture.pixels.begin(), picture.pixels.end(), index));
  for (size_t i = picture.pixels.size() - 1; count < kBackgroundCount; --i) {
    if (picture.pixels[i] != index && picture.pixels[i] != kBackgroundIndex) {
      picture.pixels[i] = index;
      ++count;
    }
  }
}

// One way to spoil a valid picture, with the whole message that CheckLogo must then return.
struct BrokenRule {
  const char* name;
  // Changes the picture in place; each test hands it a fresh one.
  std::function<void(IndexedPicture&)> breaks;
  const char* error;
};

// In the valid picture (15, 31) is the first pixel that is not background, of
// index 1; index 100 first shows at (113, 31).
const BrokenRule kBrokenRules[] = {
    {"Width", [](IndexedPicture& p) { p.width = 287; },
     "size is 287 x 102, the logo must be 288 x 102"},
    {"Height", [](IndexedPicture& p) { p.height = 103; },
     "size is 288 x 103, the logo must be 288 x 102"},
    {"TrueColour", [](IndexedPicture& p) { p.colour_type = 2; },
     "not an 8-bit indexed picture (bit depth 8, colour type 2); save it with a 256-colour "
     "palette"},
    {"FourBitIndexed", [](IndexedPicture& p) { p.bit_depth = 4; },
     "not an 8-bit indexed picture (bit depth 4, colour type 3); save it with a 256-colour "
     "palette"},
    {"PixelsMissing", [](IndexedPicture& p) { p.pixels.pop_back(); },
     "holds 29375 pixels, not 29376"},
    {"TransparentPixel", [](IndexedPicture& p) { At(p, 12, 40) = 0; },
     "pixel (12, 40) is index 0, which the logo may not use"},
    {"Index72", [](IndexedPicture& p) { At(p, 12, 40) = 72; },
     "pixel (12, 40) is index 72, which the logo may not use"},
    {"Index117", [](IndexedPicture& p) { At(p, kRight, 60) = 117; },
     "pixel (287, 60) is index 117, which the logo may not use"},
    {"Index219", [](IndexedPicture& p) { At(p, 0, kBottom) = 219; },
     "pixel (0, 101) is index 219, which the logo may not use"},
    {"Index254", [](IndexedPicture& p) { At(p, 200, 99) = 254; },
     "pixel (200, 99) is index 254, which the logo may not use"},
    {"ShortPalette", [](IndexedPicture& p) { p.palette.resize(219); },
     "pixel (0, 0) is index 255, but the palette has only 219 entries"},
    {"Index100Unused",
     [](IndexedPicture& p) { std::replace(p.pixels.begin(), p.pixels.end(), 100, 101); },
     "index 100 is used by no pixel; the logo uses every index of 1-71, 73-116, 118-218 and "
     "255"},
    {"Index1Unused",
     [](IndexedPicture& p) { std::replace(p.pixels.begin(), p.pixels.end(), 1, 2); },
     "index 1 is used by no pixel; the logo uses every index of 1-71, 73-116, 118-218 and 255"},
    {"Index218Unused",
     [](IndexedPicture& p) { std::replace(p.pixels.begin(), p.pixels.end(), 218, 216); },
     "index 218 is used by no pixel; the logo uses every index of 1-71, 73-116, 118-218 and "
     "255"},
    {"RedAbove55", [](IndexedPicture& p) { SetColour(p, 150, 56, 0, 0); },
     "index 150 is (56, 0, 0) (6-bit), but components may be 0-55"},
    {"BlueAbove55", [](IndexedPicture& p) { p.palette[3].blue = 224; },
     "index 3 is (0, 0, 56) (6-bit), but components may be 0-55"},
    {"BackgroundNotBlack",
     [](IndexedPicture& p) {
       // A stored 4 is the smallest value that survives the shift to 6 bits, where it becomes the
       // 1 in the message.
       p.palette[255] = {0, 4, 0};
     },
     "index 255 is (0, 1, 0), but the background must be (0, 0, 0)"},
    {"BackgroundTooSmall", [](IndexedPicture& p) { At(p, 0, 1) = 217; },
     "index 255 covers 8944 pixels, but the background covers exactly 8945"},
    {"BackgroundTooLarge", [](IndexedPicture& p) { At(p, 15, 31) = kBackgroundIndex; },
     "index 255 covers 8946 pixels, but the background covers exactly 8945"},
    {"AnotherIndexAsFrequent", [](IndexedPicture& p) { MakeAsFrequentAsBackground(p, 50); },
     "index 50 covers 8945 pixels, but the background 255 must be the most frequent"},
    {"TopRightCorner", [](IndexedPicture& p) { std::swap(At(p, kRight, 0), At(p, 113, 31)); },
     "corner pixel (287, 0) is index 100, but the corners are background 255"},
    {"BottomRightCorner",
     [](IndexedPicture& p) { std::swap(At(p, kRight, kBottom), At(p, 113, 31)); },
     "corner pixel (287, 101) is index 100, but the corners are background 255"},
};

// Failure messages name the case.
void PrintTo(const BrokenRule& c, std::ostream* out) {
  *out << c.name;
}

class LogoRuleTest : public testing::TestWithParam<BrokenRule> {};

// Some rows break more than one rule, so the expected text also fixes which is reported first.
// Index219 paints over a corner and takes a background pixel away, yet the forbidden index must be
// named. The corner rows swap two pixels instead of painting one, which keeps the background at
// 8945 and lets the corner rule speak.
TEST_P(LogoRuleTest, NamesTheBrokenRule) {
  IndexedPicture picture = ValidPicture();
  GetParam().breaks(picture);
  EXPECT_EQ(CheckLogo(picture), GetParam().error);
}

// Each row runs as a test of its own, so one failure does not hide the others.
INSTANTIATE_TEST_SUITE_P(EachRuleOnce, LogoRuleTest, testing::ValuesIn(kBrokenRules),
                         test_support::CaseName());

TEST(LogoRulesTest, PictureKeepingEveryRulePasses) {
  const IndexedPicture picture = ValidPicture();
  // The rows of kBrokenRules count on these two positions. Column 113 is 98 steps after column 15,
  // which would be index 99 if the ramp did not leave out 72.
  ASSERT_EQ(picture.pixels[31 * kLogoWidth + 15], 1);
  ASSERT_EQ(picture.pixels[31 * kLogoWidth + 113], 100);
  EXPECT_EQ(CheckLogo(picture), "");
}

// Spoils one component at a time, 27 pictures in all, so a checker that compares only part of a
// colour is caught.
TEST(LogoRulesTest, EachRequiredColourIsChecked) {
  for (const PaletteEntry& row : kRequiredColours) {
    for (const int component : {0, 1, 2}) {
      IndexedPicture picture = ValidPicture();
      // The chosen component moves by 4 stored units, one step in 6 bits. It moves down, because
      // 55 going up would break the range rule instead; only a 0, as in index 1, moves up.
      uint8_t* stored[] = {&picture.palette[row.index].red, &picture.palette[row.index].green,
                           &picture.palette[row.index].blue};
      *stored[component] = *stored[component] == 0 ? 4 : *stored[component] - 4;
      // Read back through DacColour because the message shows 6-bit values, not the stored bytes.
      const PaletteEntry bad = DacColour(picture, row.index);
      const std::string colour = [](const PaletteEntry& e) {
        return "(" + std::to_string(e.red) + ", " + std::to_string(e.green) + ", " +
               std::to_string(e.blue) + ")";
      }(bad);
      const std::string wanted = "(" + std::to_string(row.red) + ", " + std::to_string(row.green) +
                                 ", " + std::to_string(row.blue) + ")";
      EXPECT_EQ(CheckLogo(picture), "index " + std::to_string(row.index) + " is " + colour +
                                        ", but the intro needs " + wanted);
    }
  }
}

TEST(LogoRulesTest, ComponentsAreTheStoredValuesShiftedRightByTwo) {
  IndexedPicture picture = ValidPicture();
  // Values that rounding would get wrong: 223 / 4 is 55.75 and 3 / 4 is 0.75, but the shift gives
  // 55 and 0. Rounded up, 56 would also break the range rule.
  picture.palette[3] = {223, 3, 222};
  picture.palette[72] = {255, 255, 255};  // not a logo index: its colour does not matter
  EXPECT_EQ(CheckLogo(picture), "");
  const PaletteEntry entry = DacColour(picture, 3);
  EXPECT_EQ(entry.index, 3);
  EXPECT_EQ(entry.red, 55);
  EXPECT_EQ(entry.green, 0);
  EXPECT_EQ(entry.blue, 55);
}

TEST(LogoRulesTest, PaletteTableHoldsTheLogoIndicesInOrderWithBackgroundLast) {
  const IndexedPicture picture = ValidPicture();
  const std::vector<PaletteEntry> table = LogoPaletteOf(picture);
  std::vector<int> indices;
  for (const PaletteEntry& entry : table) {
    indices.push_back(entry.index);
  }
  std::vector<int> expected = RampIndices();
  expected.push_back(255);
  EXPECT_EQ(indices, expected);
  // The table starts at index 1, so entry 10 is index 11. That is not a required colour, so it
  // keeps its ramp colour (2, 2, 1).
  EXPECT_EQ(table[10].red, 11 / 4);
  EXPECT_EQ(table[10].green, 11 / 5);
  EXPECT_EQ(table[10].blue, 11 / 6);
}

using LogoPngTest = test_support::TempFolderTest;

TEST_F(LogoPngTest, MissingFileIsNamed) {
  EXPECT_EQ(ReadIndexedPng("assets/no_such_logo.png").error, "cannot be opened");
}

TEST_F(LogoPngTest, FileThatIsNoPngIsNamed) {
  // The header exists, so opening it succeeds and the failure comes from its contents. Calling
  // rfind with position 0 matches only at the start, which leaves the rest of the message open.
  EXPECT_EQ(ReadIndexedPng("assets/logo_tables.h").error.rfind("is not a readable PNG: ", 0), 0u);
}

TEST_F(LogoPngTest, FileClaimingAMillionPixelsASideIsRefusedBeforeItsPixelsAreHeld) {
  const PngReadResult read =
      ReadIndexedPng("tests/fuzz/seeds/png_reader/crash_a_million_pixels_a_side.png");
  EXPECT_EQ(read.error.rfind("is not a readable PNG: ", 0), 0u) << read.error;
}

TEST_F(LogoPngTest, TrueColourFileBreaksTheFormatRule) {
  const std::string path = (folder_ / "rgb.png").string();
  png_image image{};
  // libpng's simplified interface wants the structure zeroed and its version set before the first
  // call.
  image.version = PNG_IMAGE_VERSION;
  image.width = kLogoWidth;
  image.height = kLogoHeight;
  image.format = PNG_FORMAT_RGB;
  const std::vector<png_byte> pixels(kLogoWidth * kLogoHeight * 3, 0);
  // A row stride of 0 tells libpng that the rows follow each other without padding. It returns 0
  // on failure.
  ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr), 0);
  const PngReadResult read = ReadIndexedPng(path);
  // The reader accepts a true-colour file without an error; refusing the format is left to
  // CheckLogo.
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(CheckLogo(read.picture),
            "not an 8-bit indexed picture (bit depth 8, colour type 2); save it with a 256-colour "
            "palette");
}

TEST(LogoAssetTest, RealPictureKeepsEveryRule) {
  const PngReadResult read = ReadIndexedPng("assets/logo.png");
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(CheckLogo(read.picture), "");
}

TEST(LogoAssetTest, CompiledTablesAreThoseOfThePicture) {
  const PngReadResult read = ReadIndexedPng("assets/logo.png");
  ASSERT_EQ(read.error, "");
  // Must come before the comparison, because std::equal reads as many bytes of LogoPicture as the
  // picture has pixels.
  ASSERT_EQ(read.picture.pixels.size(), sizeof(LogoPicture));
  EXPECT_TRUE(std::equal(read.picture.pixels.begin(), read.picture.pixels.end(), LogoPicture));
  const std::vector<PaletteEntry> table = LogoPaletteOf(read.picture);
  // Guards the loop, which indexes both tables up to the same size.
  ASSERT_EQ(table.size(), static_cast<size_t>(kLogoPaletteSize));
  for (int i = 0; i < kLogoPaletteSize; ++i) {
    EXPECT_EQ(LogoPalette[i].index, table[i].index) << i;
    EXPECT_EQ(LogoPalette[i].red, table[i].red) << i;
    EXPECT_EQ(LogoPalette[i].green, table[i].green) << i;
    EXPECT_EQ(LogoPalette[i].blue, table[i].blue) << i;
  }
}

// Looks only at the compiled table, so it holds the colours to the list above without reading the
// picture.
TEST(LogoAssetTest, CompiledPaletteHoldsTheColoursTheIntroNeeds) {
  for (const PaletteEntry& row : kRequiredColours) {
    const PaletteEntry* entry =
        std::find_if(LogoPalette, LogoPalette + kLogoPaletteSize,
                     [&](const PaletteEntry& e) { return e.index == row.index; });
    // A missing index makes find_if return the end of the table, which must not be read as an
    // entry.
    ASSERT_NE(entry, LogoPalette + kLogoPaletteSize) << int{row.index};
    EXPECT_EQ(entry->red, row.red) << int{row.index};
    EXPECT_EQ(entry->green, row.green) << int{row.index};
    EXPECT_EQ(entry->blue, row.blue) << int{row.index};
  }
  // The background comes last, in the order that LogoPaletteOf gives, and is black.
  const PaletteEntry& last = LogoPalette[kLogoPaletteSize - 1];
  EXPECT_EQ(last.index, 255);
  EXPECT_EQ(last.red + last.green + last.blue, 0);
}

}  // namespace
