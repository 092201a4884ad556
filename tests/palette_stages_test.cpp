// The DAC through the intro: the logo palette during the frame loop, and the
// closing fade's uniform grey levels.

#include <gtest/gtest.h>

#include <set>

#include "assets/logo_tables.h"
#include "tests/intro_harness.h"

namespace intro_test {
namespace {

TEST(LogoPalette, IsLoadedBeforeTheFrameLoopWithTheGapsBlack) {
  const IntroRun run = RunIntroOnStandIn(
      {.keys = {{AtMilliseconds(2000), "a"}}, .picture_frames = {kFirstBodyFrame}});
  const pc::Picture& picture = run.pictures.at(kFirstBodyFrame);
  std::set<int> in_table;
  for (const PaletteEntry& entry : LogoPalette) {
    in_table.insert(entry.index);
    EXPECT_EQ(picture.dac[entry.index * 3 + 0], entry.red) << int(entry.index);
    EXPECT_EQ(picture.dac[entry.index * 3 + 1], entry.green) << int(entry.index);
    EXPECT_EQ(picture.dac[entry.index * 3 + 2], entry.blue) << int(entry.index);
  }
  for (int index : {0, 72, 117, 219, 230, 254}) {
    ASSERT_EQ(in_table.count(index), 0u);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(picture.dac[index * 3 + c], 0) << index;
  }
}

TEST(ClosingFade, AllColoursHoldOneGreyLevelAtEachRetraceAndDarken) {
  const std::uint64_t key_frame = kFirstBodyFrame + 10;
  RunSetup setup{.keys = {{AtFrame(key_frame), "a"}}};
  for (std::uint64_t frame = key_frame + 1; frame <= key_frame + 45; ++frame) {
    setup.picture_frames.push_back(frame);
  }
  const IntroRun run = RunIntroOnStandIn(setup);
  int previous_level = 64;
  for (const auto& [frame, picture] : run.pictures) {
    const int level = picture.dac[0];
    for (int i = 0; i < 256 * 3; ++i) ASSERT_EQ(picture.dac[i], level) << "frame " << frame;
    EXPECT_LT(level, previous_level) << "frame " << frame;
    previous_level = level;
  }
  // The fade's 640 ms span 44 retrace starts; the 45th comes after the run's end.
  ASSERT_EQ(run.pictures.size(), 44u);
  // The fade starts at a retrace start; 14.27 ms later the second level, 62, shows.
  EXPECT_EQ(run.pictures.begin()->second.dac[0], 62);
}

}  // namespace
}  // namespace intro_test
