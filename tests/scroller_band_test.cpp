// The band after a given number of frames, against a model built from the scroll
// text and the ROM font: the column drawn in frame j stands 2 pixels further left
// with every later frame.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "assets/scroll_text.h"
#include "intro/scroller.h"
#include "pc/rom.h"
#include "pc/rom_font.h"
#include "platform/pc_services.h"
#include "tests/intro_harness.h"
#include "tests/support/glyph_cell.h"

namespace intro_test {
namespace {

constexpr int kColumnsPerPass = 8 * kScrollTextLength;

// The band's row colours, top to bottom: stated here, not read from
// BandRowColours, so that a changed entry shows.
constexpr std::uint8_t kRowColours[8] = {211, 212, 215, 212, 210, 208, 206, 214};

// The first scroll position that names ink in a glyph's rightmost column.
int FirstInkInTheLastColumn() {
  for (int position = 8; position <= kColumnsPerPass; position += 8) {
    for (int row = 0; row < 8; ++row) {
      if (test_support::RomGlyphInk(ScrollText[position / 8], row, 7)) return position;
    }
  }
  return 0;
}

std::uint8_t ExpectedBandPixel(int bodies, int x, int row) {
  if (x % 2 == 0) return 0;
  const int body = bodies - (319 - x) / 2;
  if (body < 1) return 0;
  const int position = (body - 1) % kColumnsPerPass + 1;
  const std::uint8_t character = ScrollText[(position - 1) / 8 + 1];
  const int column = (position - 1) % 8;
  return test_support::RomGlyphInk(character, row, column) ? kRowColours[row] : 0;
}

class BandAfterFrames : public testing::TestWithParam<int> {};

TEST_P(BandAfterFrames, MatchesTheTextAndTheFont) {
  const int bodies = GetParam();
  const std::uint64_t last_body_frame = kFirstBodyFrame + bodies - 1;
  const IntroRun run = RunIntroOnStandIn(
      {.keys = {{AtFrame(last_body_frame), "a"}}, .picture_frames = {last_body_frame + 1}});
  ASSERT_EQ(run.Count("keywaiting 0") + run.Count("keywaiting 1"), std::size_t(bodies));
  const pc::Picture& picture = run.pictures.at(last_body_frame + 1);
  for (int row = 0; row < 8; ++row) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(picture.pixels[(185 + row) * 320 + x], ExpectedBandPixel(bodies, x, row))
          << "x " << x << " band row " << row;
    }
  }
  for (int x = 0; x < 320; ++x) {
    ASSERT_EQ(picture.pixels[184 * 320 + x], 0) << "row 184, x " << x;
    ASSERT_EQ(picture.pixels[193 * 320 + x], 0) << "row 193, x " << x;
  }
  EXPECT_EQ(run.scroll_position, bodies % kColumnsPerPass + 1);
}

// 16: the two leading spaces; 17: the first column of the "T"; 160/161: the first
// column reaches x = 1 and leaves; 1984/1985/2100: the end of a pass and the wrap;
// the last: the first ink in a glyph's eighth column, followed by the next glyph's first.
INSTANTIATE_TEST_SUITE_P(Frames, BandAfterFrames,
                         testing::Values(1, 2, 16, 17, 24, 100, 160, 161, 1984, 1985, 2100,
                                         FirstInkInTheLastColumn() + 1),
                         [](const testing::TestParamInfo<int>& bodies) {
                           return "after_" + std::to_string(bodies.param) + "_frames";
                         });

TEST(BandAfterFrames, EighthColumnCaseShowsThatColumnBesideTheNextGlyph) {
  const int position = FirstInkInTheLastColumn();
  ASSERT_GT(position, 0);
  int lit = 0;
  for (int row = 0; row < 8; ++row) lit += ExpectedBandPixel(position + 1, 317, row) != 0;
  EXPECT_GT(lit, 0) << "position " << position << " is drawn at x = 317";
}

TEST(BandAfterFrames, FirstInkComesFromTheT) {
  for (int x = 0; x < 320; ++x) {
    for (int row = 0; row < 8; ++row) ASSERT_EQ(ExpectedBandPixel(16, x, row), 0);
  }
  ASSERT_EQ(ScrollText[3], 'T');
  EXPECT_NE(pc::kRomFont['T' * 8] & 0x80, 0) << "the T's bar starts in its first column";
}

TEST(CaptureFont, CopiesTwoKilobytesFromTheRomWrappingWithinTheSegment) {
  const IntroRun run = RunOnStandIn(
      [] {
        CaptureFont();
        ExitProgram(0);
      },
      {});
  ASSERT_EQ(run.result.status, 0);
  pc::Rom rom;
  pc::RomInit(rom);
  for (int i = 0; i < 2048; ++i) {
    const auto offset = static_cast<std::uint16_t>(0xFA6E + i);
    ASSERT_EQ(FontTable[i], rom.bytes[offset]) << "byte " << i;
  }
  for (int i = 0; i < 128 * 8; ++i) ASSERT_EQ(FontTable[i], pc::kRomFont[i]) << "byte " << i;
}

}  // namespace
}  // namespace intro_test
