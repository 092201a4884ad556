#include "pc/rom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdint>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pc/rom_font.h"

namespace pc {
namespace {

using Glyph = std::array<std::uint8_t, 8>;

constexpr std::size_t kFontOffset = 0xFA6E;

class RomTest : public ::testing::Test {
 protected:
  void SetUp() override { RomInit(*rom_); }

  // Glyph c as the ROM holds it at 0xFA6E + 8c.
  Glyph RomGlyph(int c) const {
    Glyph glyph{};
    for (std::size_t r = 0; r < 8; ++r) glyph[r] = rom_->bytes[kFontOffset + 8 * c + r];
    return glyph;
  }

  const Rom& rom() const { return *rom_; }

 private:
  std::unique_ptr<Rom> rom_ = std::make_unique<Rom>();
};

bool HasInk(const Glyph& glyph) {
  return std::any_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row != 0; });
}

// Column of the leftmost and rightmost lit pixel of a row (0 is the left edge).
int LeftmostColumn(std::uint8_t row) {
  return std::countl_zero(row);
}
int RightmostColumn(std::uint8_t row) {
  return 7 - std::countr_zero(row);
}

std::string Describe(int c) {
  return "code " + std::to_string(c) + " '" + char(c) + "'";
}

TEST_F(RomTest, FontTableSitsAtFa6eGlyphByGlyph) {
  for (int c = 0; c < kRomFontGlyphs; ++c) {
    for (int r = 0; r < 8; ++r) {
      ASSERT_EQ(rom().bytes[0xFA6E + 8 * c + r], kRomFont[8 * c + r])
          << "code " << c << " row " << r;
    }
  }
}

TEST_F(RomTest, BlankGlyphsAreEmptyAndPrintablesHaveInk) {
  EXPECT_FALSE(HasInk(RomGlyph(0)));
  EXPECT_FALSE(HasInk(RomGlyph(' ')));
  for (int c = 1; c < kRomFontGlyphs; ++c) {
    if (c == ' ') continue;
    EXPECT_TRUE(HasInk(RomGlyph(c))) << Describe(c);
  }
}

TEST_F(RomTest, GlyphsArePairwiseDistinct) {
  std::set<Glyph> seen;
  for (int c = 1; c < kRomFontGlyphs; ++c) {
    EXPECT_TRUE(seen.insert(RomGlyph(c)).second) << Describe(c) << " repeats an earlier glyph";
  }
}

// The bottom row is for descenders and the underscore only.
TEST_F(RomTest, OnlyDescendersReachTheBottomRow) {
  constexpr std::string_view kDescenders = ",;_gjpqy";
  for (int c = 33; c <= 126; ++c) {
    const bool descends = RomGlyph(c)[7] != 0;
    EXPECT_EQ(descends, kDescenders.find(char(c)) != std::string_view::npos) << Describe(c);
  }
}

// Capitals and digits stand seven rows high: ink in the top row and in row 6.
TEST_F(RomTest, CapitalsAndDigitsFillRowsZeroToSix) {
  for (int c = ' '; c <= 126; ++c) {
    if (!std::isupper(c) && !std::isdigit(c)) continue;
    const Glyph glyph = RomGlyph(c);
    EXPECT_NE(glyph[0], 0) << Describe(c);
    EXPECT_NE(glyph[6], 0) << Describe(c);
  }
}

// A few glyphs in full: eight rows of '#' and '.', top row first.
struct DrawnGlyph {
  char code;
  std::string_view rows;
};

constexpr DrawnGlyph kDrawnGlyphs[] = {
    // The club and the spade stand on a foot as wide as their middle.
    {0x05,
     "..###..."
     ".#####.."
     "..###..."
     "#######."
     "#######."
     ".#####.."
     "..###..."
     ".#####.."},
    {0x06,
     "...#...."
     "...#...."
     "..###..."
     ".#####.."
     "#######."
     ".#####.."
     "..###..."
     ".#####.."},
    {'A',
     "..##...."
     ".####..."
     "##..##.."
     "##..##.."
     "######.."
     "##..##.."
     "##..##.."
     "........"},
    {'T',
     "######.."
     "#.##.#.."
     "..##...."
     "..##...."
     "..##...."
     "..##...."
     ".####..."
     "........"},
    {'_',
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "........"
     "########"},
    {'g',
     "........"
     "........"
     ".###.##."
     "##..##.."
     "##..##.."
     ".#####.."
     "....##.."
     "#####..."},
    {'y',
     "........"
     "........"
     "##..##.."
     "##..##.."
     "##..##.."
     ".#####.."
     "....##.."
     "#####..."},
    {'0',
     ".#####.."
     "##...##."
     "##..###."
     "##.####."
     "####.##."
     "###..##."
     ".#####.."
     "........"},
};

TEST_F(RomTest, DrawnGlyphsMatchRowForRow) {
  for (const DrawnGlyph& drawn : kDrawnGlyphs) {
    const Glyph glyph = RomGlyph(drawn.code);
    for (std::size_t r = 0; r < 8; ++r) {
      std::string row;
      for (int k = 0; k < 8; ++k) row += (glyph[r] & (0x80 >> k)) ? '#' : '.';
      EXPECT_EQ(row, drawn.rows.substr(8 * r, 8)) << Describe(drawn.code) << " row " << r;
    }
  }
}

// Bit 7 is the leftmost pixel: '/' climbs to the right, 'L' has its stem on the left, 'T'
// its bar on top.
TEST_F(RomTest, StrokesRunTheRightWay) {
  const Glyph slash = RomGlyph('/');
  EXPECT_GT(RightmostColumn(slash[0]), RightmostColumn(slash[5]));
  const Glyph ell = RomGlyph('L');
  EXPECT_LT(LeftmostColumn(ell[0]), 2);
  EXPECT_GT(std::popcount(ell[6]), std::popcount(ell[0]));
  const Glyph tee = RomGlyph('T');
  for (int r = 1; r < 7; ++r)
    EXPECT_GT(std::popcount(tee[0]), std::popcount(tee[r])) << "row " << r;
}

TEST_F(RomTest, ResetVectorDateAndModel) {
  const std::vector<std::uint8_t> jump(rom().bytes.begin() + 0xFFF0, rom().bytes.begin() + 0xFFF5);
  EXPECT_EQ(jump, (std::vector<std::uint8_t>{0xEA, 0x5B, 0xE0, 0x00, 0xF0}));
  const std::string date(rom().bytes.begin() + 0xFFF5, rom().bytes.begin() + 0xFFFD);
  EXPECT_EQ(date, "12/22/95");
  EXPECT_EQ(rom().bytes[0xFFFE], 0xFC);
}

TEST_F(RomTest, BiosNameNearTheStart) {
  const std::string start(rom().bytes.begin(), rom().bytes.begin() + 0x100);
  EXPECT_NE(start.find("KobaltMuehlE stand-in BIOS"), std::string::npos);
}

TEST_F(RomTest, BytesAddUpToZero) {
  EXPECT_EQ(std::accumulate(rom().bytes.begin(), rom().bytes.end(), 0u) % 256, 0u);
}

// Between the name and the font the segment holds varied bytes, not a blank fill.
TEST_F(RomTest, FreeSpaceLooksLikeCodeAndData) {
  const std::set<std::uint8_t> values(rom().bytes.begin() + 0x1000, rom().bytes.begin() + 0xF000);
  EXPECT_GT(values.size(), 200u);
}

TEST_F(RomTest, InitOverwritesEverythingTheSameWay) {
  auto other = std::make_unique<Rom>();
  other->bytes.fill(0xA5);
  RomInit(*other);
  EXPECT_TRUE(other->bytes == rom().bytes);
}

}  // namespace
}  // namespace pc
