/*
 * Checks the conversion between VGA dots and host nanoseconds, in both directions.
 * NanosecondsUntil rounds up and DotsAfter rounds down, so an instant computed for a dot count has
 * reached it. The tests run this on the real VGA rate and on scales that stretch or shrink a VGA
 * frame to one host vsync interval, then place an origin so that retraces land on vsyncs.
 */
#include "pc/time_scale.h"

#include <gtest/gtest.h>

#include "pc/retrace.h"

namespace pc {
namespace {

// Whole nanoseconds: 1/60 s is rounded up and 1/144 s down, so both directions of rounding are
// covered.
constexpr std::uint64_t k60HzNs = 16'666'667;
constexpr std::uint64_t k144HzNs = 6'944'444;

TEST(TimeScaleTest, VgaScaleRunsTheDotClockInRealTime) {
  EXPECT_EQ(DotsAfter(1'000'000'000, kVgaTimeScale), kDotsPerSecond);
  EXPECT_EQ(NanosecondsUntil(kDotsPerSecond, kVgaTimeScale), 1'000'000'000u);
  // 359,200 dots at 25.175 MHz: 14,268,123.14 ns, rounded up to a whole ns.
  EXPECT_EQ(NanosecondsUntil(kDotsPerFrame, kVgaTimeScale), 14'268'124u);
  EXPECT_EQ(NanosecondsUntil(10 * kDotsPerMillisecond, kVgaTimeScale), 10'000'000u);
}

TEST(TimeScaleTest, HostScaleMakesEachFrameOneVsyncInterval) {
  for (const std::uint64_t interval : {k60HzNs, k144HzNs}) {
    const TimeScale scale = HostRefreshTimeScale(interval);
    for (std::uint64_t n = 1; n <= 4; ++n) {
      // A frame lasts a whole number of nanoseconds on this scale, so both terms are rounded up by
      // the same amount and the difference is exact.
      EXPECT_EQ(NanosecondsUntil(RetraceStartTime(n + 1), scale) -
                    NanosecondsUntil(RetraceStartTime(n), scale),
                interval)
          << "interval " << interval << " frame " << n;
      EXPECT_EQ(DotsAfter(n * interval, scale), n * kDotsPerFrame);
    }
  }
}

TEST(TimeScaleTest, HostScaleStretchesTheFadeWaitsByTheSameFactor) {
  // 10 ms of VGA time at 60 Hz: 10 ms x 70.086 / 60 = 11,681,050.7 ns.
  EXPECT_EQ(NanosecondsUntil(10 * kDotsPerMillisecond, HostRefreshTimeScale(k60HzNs)), 11'681'051u);
}

TEST(TimeScaleTest, NanosecondsUntilIsTheFirstInstantThatReachesTheDots) {
  const TimeScale scales[] = {kVgaTimeScale, HostRefreshTimeScale(k60HzNs),
                              HostRefreshTimeScale(k144HzNs)};
  const Dots times[] = {1,
                        7,
                        kDotsPerLine,
                        RetraceStartTime(1),
                        RetraceStartTime(1000) + 1,
                        10 * kDotsPerMillisecond,
                        3600 * kDotsPerSecond + 12'345};
  for (const TimeScale& scale : scales) {
    for (const Dots dots : times) {
      const std::uint64_t ns = NanosecondsUntil(dots, scale);
      EXPECT_GE(DotsAfter(ns, scale), dots) << scale.nanoseconds << " " << dots;
      // The times start at 1 because 0 dots would need 0 ns, and ns - 1 would wrap. One dot on the
      // VGA scale takes 39.72 ns, so ns is 40: 40 ns hold 1.007 dots, 39 ns only 0.98.
      EXPECT_LT(DotsAfter(ns - 1, scale), dots) << scale.nanoseconds << " " << dots;
    }
  }
}

TEST(TimeScaleTest, LongRunsDoNotOverflow) {
  // 3.6e13 ns times 25,175,000 dots per second is about 9.1e20, far beyond 64 bits, though the
  // quotient fits.
  constexpr std::uint64_t kTenHoursNs = 36'000ull * 1'000'000'000ull;
  EXPECT_EQ(DotsAfter(kTenHoursNs, kVgaTimeScale), 36'000ull * kDotsPerSecond);
  EXPECT_EQ(NanosecondsUntil(36'000ull * kDotsPerSecond, kVgaTimeScale), kTenHoursNs);
  const TimeScale host = HostRefreshTimeScale(k60HzNs);
  // Ten hours again, as frames: 36,000 s x 60.
  EXPECT_EQ(DotsAfter(2'160'000 * k60HzNs, host), 2'160'000 * kDotsPerFrame);
}

TEST(RetraceAlignedOriginTest, PutsRetraceStartsOnTheVsyncsThatFollow) {
  constexpr std::uint64_t kVsyncNs = 100'000'000'000;
  for (const std::uint64_t interval : {k60HzNs, k144HzNs}) {
    const TimeScale scale = HostRefreshTimeScale(interval);
    const std::uint64_t origin = RetraceAlignedOrigin(kVsyncNs, scale);
    // The first retrace starts less than a frame after the origin, so the origin falls between the
    // given vsync and the next.
    EXPECT_GT(origin, kVsyncNs);
    for (std::uint64_t n = 1; n <= 3; ++n) {
      EXPECT_EQ(origin + NanosecondsUntil(RetraceStartTime(n), scale), kVsyncNs + n * interval)
          << "interval " << interval << " retrace " << n;
    }
  }
}

}  // namespace
}  // namespace pc
