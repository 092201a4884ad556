// GIF delays: each frame's start rounded to the hundredth, none under 2.
#include "linux_host/recording/gif_delays.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// One refresh period in dots (1.4268 hundredths).
constexpr std::uint64_t kPeriod = 359'200;

struct Written {
  int frame;
  std::int64_t delay;
  bool operator==(const Written&) const = default;
};

// Frames 0, 1, 2 ... at `times` (dots), the recording ending at `end`.
std::vector<Written> Delays(const std::vector<std::uint64_t>& times, std::uint64_t end) {
  std::vector<Written> written;
  auto write = [&](int frame, std::int64_t delay) { written.push_back({frame, delay}); };
  host::GifDelays<int> delays;
  for (std::size_t i = 0; i < times.size(); ++i) delays.Add(static_cast<int>(i), times[i], write);
  delays.Finish(end, write);
  return written;
}

TEST(GifDelaysTest, EverySecondRetraceTakesThreeThreeThreeTwoHundredths) {
  // 2.854, 5.707, 8.561, 11.414, 14.268 hundredths: rounded 3, 6, 9, 11, 14.
  EXPECT_EQ(Delays({0, 2 * kPeriod, 4 * kPeriod, 6 * kPeriod, 8 * kPeriod}, 10 * kPeriod),
            (std::vector<Written>{{0, 3}, {1, 3}, {2, 3}, {3, 2}, {4, 3}}));
}

TEST(GifDelaysTest, AFrameUnderTwoHundredthsGivesItsPlaceToTheNext) {
  // Frame 1 at 2.854 would last until 4.281 (1 hundredth after rounding): frame
  // 2 takes its place from 3.
  EXPECT_EQ(Delays({0, 2 * kPeriod, 3 * kPeriod, 5 * kPeriod}, 7 * kPeriod),
            (std::vector<Written>{{0, 3}, {2, 4}, {3, 3}}));
  // Several in a row: the latest stays.
  EXPECT_EQ(Delays({0, 100'000, 200'000, 300'000, 2 * kPeriod}, 4 * kPeriod),
            (std::vector<Written>{{3, 3}, {4, 3}}));
}

TEST(GifDelaysTest, ALastFrameUnderTwoHundredthsTakesThePlaceOfTheOneBefore) {
  // The last frame at 11.414 would last until 12.84 (13 - 11 = 2): kept; at 12.84
  // until 14.268 (14 - 13 = 1): it starts at 11 instead.
  EXPECT_EQ(Delays({0, 4 * kPeriod, 8 * kPeriod}, 9 * kPeriod),
            (std::vector<Written>{{0, 6}, {1, 5}, {2, 2}}));
  EXPECT_EQ(Delays({0, 4 * kPeriod, 8 * kPeriod, 9 * kPeriod}, 10 * kPeriod),
            (std::vector<Written>{{0, 6}, {1, 5}, {3, 3}}));
}

TEST(GifDelaysTest, TheDelaysAddUpToTheLengthRounded) {
  // A run of 1 s from its first retrace start: 100 hundredths whatever the frames.
  std::vector<std::uint64_t> times;
  for (std::uint64_t position = 0; position < 70; position += 2)
    times.push_back(position * kPeriod);
  times.push_back(24'845'400);
  std::int64_t total = 0;
  for (const Written& written : Delays(times, 24'845'400 + kPeriod)) {
    EXPECT_GE(written.delay, 2);
    total += written.delay;
  }
  EXPECT_EQ(total, 100);
}

TEST(GifDelaysTest, ARecordingShorterThanTwoHundredthsIsOneFrameOfItsLength) {
  EXPECT_EQ(Delays({0, 100'000}, kPeriod), (std::vector<Written>{{1, 1}}));
  EXPECT_EQ(Delays({}, kPeriod), (std::vector<Written>{}));
}

}  // namespace
