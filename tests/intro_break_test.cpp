// The break key: before the key is taken the intro ends at once in mode 0x13; after
// it, the fade and text mode run and only the exit status tells.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/logo_tables.h"
#include "pc/rom_font.h"
#include "tests/intro_harness.h"

namespace intro_test {
namespace {

constexpr std::uint8_t kTextColour = 15;

// The 8 x 8 cell at text column `column` of the top row holds glyph `code` in
// colour 15 on colour 0.
void ExpectGlyphAtTopLeft(const pc::Picture& picture, int column, char code) {
  for (int row = 0; row < 8; ++row) {
    for (int bit = 0; bit < 8; ++bit) {
      const bool ink = (pc::kRomFont[code * 8 + row] & (0x80 >> bit)) != 0;
      ASSERT_EQ(picture.pixels[row * 320 + column * 8 + bit], ink ? kTextColour : 0)
          << code << " at " << bit << "," << row;
    }
  }
}

struct BreakCase {
  const char* name;
  std::vector<std::pair<std::uint64_t, std::string>> keys;  // at milliseconds
  bool fade_runs;
};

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
  const auto events = run.Events({"retrace ", "in 3da ", "out 3c", "wait "});
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "console 5e 43 0d 0a");
  EXPECT_EQ(events.back(), "exit 255");
  EXPECT_EQ(run.Count("mode 03"), c.fade_runs ? 1u : 0u);
  EXPECT_EQ(run.Count("wait 10"), c.fade_runs ? 128u : 64u);

  const pc::Picture& picture = run.final_picture;
  if (c.fade_runs) {
    ASSERT_EQ(picture.mode, 0x03);
    EXPECT_EQ(picture.text[0], '^');
    EXPECT_EQ(picture.text[2], 'C');
    EXPECT_EQ(picture.text[1], 0x07);
  } else {
    ASSERT_EQ(picture.mode, 0x13);
    ExpectGlyphAtTopLeft(picture, 0, '^');
    ExpectGlyphAtTopLeft(picture, 1, 'C');
    // The logo still stands in its colours.
    for (const PaletteEntry& entry : LogoPalette) {
      ASSERT_EQ(picture.dac[entry.index * 3], entry.red);
      ASSERT_EQ(picture.dac[entry.index * 3 + 1], entry.green);
      ASSERT_EQ(picture.dac[entry.index * 3 + 2], entry.blue);
    }
    EXPECT_EQ(picture.pixels[(35 + 50) * 320 + 21 + 144], LogoPicture[50 * 288 + 144]);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, BreakKey,
    testing::Values(BreakCase{"during_the_flash", {{300, "ctrl+break"}}, false},
                    BreakCase{"during_the_frame_loop", {{2000, "ctrl+break"}}, false},
                    BreakCase{"with_a_key_waiting", {{1500, "a"}, {1500, "ctrl+break"}}, false},
                    BreakCase{
                        "during_the_closing_fade", {{1500, "a"}, {1800, "ctrl+break"}}, true}),
    [](const testing::TestParamInfo<BreakCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(BreakKeyInTheLoop, EndsTheLoopAfterTheCurrentBody) {
  const IntroRun run = RunIntroOnStandIn({.keys = {{AtMilliseconds(2000), "ctrl+break"}}});
  const auto events = run.Events({"retrace ", "in 3da ", "out 3c", "wait "});
  const std::vector<std::string> ending = {"break", "key 00 00", "keywaiting 1",
                                           "console 5e 43 0d 0a", "exit 255"};
  ASSERT_GE(events.size(), ending.size());
  EXPECT_EQ(std::vector<std::string>(events.end() - ending.size(), events.end()), ending);
  EXPECT_EQ(run.Count("takekey 00 00"), 0u) << "the break test comes before the key is taken";
}

}  // namespace
}  // namespace intro_test
