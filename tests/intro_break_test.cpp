// The break key: before the key is taken the intro ends at once in mode 0x13; after
// it, the fade and text mode run and only the exit status tells.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/logo_tables.h"
#include "tests/intro_harness.h"
#include "tests/support/case_name.h"
#include "tests/support/glyph_cell.h"

namespace intro_test {
namespace {

constexpr std::uint8_t kTextColour = 15;

struct BreakCase {
  const char* name;
  std::vector<std::pair<std::uint64_t, std::string>> keys;  // at milliseconds
  // True when the break comes after the loop has taken a key, so that the closing fade and the
  // switch to mode 03 still happen.
  bool fade_runs;
};

// Failure messages name the case.
void PrintTo(const BreakCase& c, std::ostream* out) {
  *out << c.name;
}

class BreakKey : public testing::TestWithParam<BreakCase> {};

TEST_P(BreakKey, EndsWithStatus255AndCaretC) {
  const BreakCase& c = GetParam();
  RunSetup setup;
  for (const auto& [ms, name] : c.keys) setup.keys.push_back({AtMilliseconds(ms), name});
  const IntroRun run = RunIntroOnStandIn(setup);

  EXPECT_EQ(run.result.end, pc::RunResult::End::kExited);
  EXPECT_EQ(run.result.status, 255);
  EXPECT_EQ(run.Count("break"), 1u);
  EXPECT_TRUE(run.keys_left.empty()) << "the break test empties the keyboard buffer";
  // Retrace marks, port traffic and waits are dropped, so the last two events left are the console
  // output and the exit.
  const auto events = run.Events({"retrace ", "in 3da ", "out 3c", "wait "});
  ASSERT_GE(events.size(), 2u);
  // The bytes are "^", "C", carriage return and line feed.
  EXPECT_EQ(events[events.size() - 2], "console 5e 43 0d 0a");
  EXPECT_EQ(events.back(), "exit 255");
  EXPECT_EQ(run.Count("mode 03"), c.fade_runs ? 1u : 0u);
  // Each fade waits once per level, 63 down to 0. The flash alone gives 64 waits and the closing
  // fade brings it to 128. A break at 300 ms still expects all 64, so the flash finishes before
  // the break ends the program.
  EXPECT_EQ(run.Count("wait 10"), c.fade_runs ? 128u : 64u);

  const pc::Picture& picture = run.final_picture;
  if (c.fade_runs) {
    ASSERT_EQ(picture.mode, 0x03);
    // Text memory alternates character and attribute bytes, so bytes 0 and 2 hold the characters
    // and byte 1 the attribute of the first.
    EXPECT_EQ(picture.text[0], '^');
    EXPECT_EQ(picture.text[2], 'C');
    EXPECT_EQ(picture.text[1], 0x07);
  } else {
    ASSERT_EQ(picture.mode, 0x13);
    EXPECT_TRUE(test_support::GlyphCellShows(picture.pixels, 0, 0, '^', kTextColour));
    EXPECT_TRUE(test_support::GlyphCellShows(picture.pixels, 1, 0, 'C', kTextColour));
    // The logo still stands in its colours.
    for (const PaletteEntry& entry : LogoPalette) {
      // The DAC copy holds three components per colour, so colour 5 starts at element 15.
      ASSERT_EQ(picture.dac[entry.index * 3], entry.red);
      ASSERT_EQ(picture.dac[entry.index * 3 + 1], entry.green);
      ASSERT_EQ(picture.dac[entry.index * 3 + 2], entry.blue);
    }
    // The logo is 288 pixels wide with its corner at column 21, row 35. Its pixel (144, 50)
    // therefore lands at screen offset 85 * 320 + 165 = 27365.
    EXPECT_EQ(picture.pixels[(35 + 50) * 320 + 21 + 144], LogoPicture[50 * 288 + 144]);
  }
}

// The flash lasts until 640 ms, so 300 falls inside it and 2000 in the frame loop. A break at the
// same moment as a key wins over it. A key at 1500 starts a fade of 64 * 10 ms, which is still
// running at 1800.
INSTANTIATE_TEST_SUITE_P(
    Moments, BreakKey,
    testing::Values(BreakCase{"during_the_flash", {{300, "ctrl+break"}}, false},
                    BreakCase{"during_the_frame_loop", {{2000, "ctrl+break"}}, false},
                    BreakCase{"with_a_key_waiting", {{1500, "a"}, {1500, "ctrl+break"}}, false},
                    BreakCase{
                        "during_the_closing_fade", {{1500, "a"}, {1800, "ctrl+break"}}, true}),
    test_support::CaseName());

TEST(BreakKeyInTheLoop, EndsTheLoopAfterTheCurrentBody) {
  const IntroRun run = RunIntroOnStandIn({.keys = {{AtMilliseconds(2000), "ctrl+break"}}});
  const auto events = run.Events({"retrace ", "in 3da ", "out 3c", "wait "});
  // The break leaves a 00 00 key in the buffer, so the loop's next poll answers 1 and the loop
  // ends by its usual path.
  const std::vector<std::string> ending = {"break", "key 00 00", "keywaiting 1",
                                           "console 5e 43 0d 0a", "exit 255"};
  // Without this check a short trace would put the start of the range below before the first
  // event.
  ASSERT_GE(events.size(), ending.size());
  EXPECT_EQ(std::vector<std::string>(events.end() - ending.size(), events.end()), ending);
  EXPECT_EQ(run.Count("takekey 00 00"), 0u) << "the break test comes before the key is taken";
}

}  // namespace
}  // namespace intro_test
