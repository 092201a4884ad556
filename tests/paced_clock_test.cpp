#include "pc/paced_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "pc/retrace.h"

namespace pc {
namespace {

constexpr std::uint64_t kMs = 1'000'000;
constexpr Dots kTenMs = 10 * kDotsPerMillisecond;

// Real time that moves only when the clock sleeps: each sleep wakes `lateness`
// after its deadline, or at `wake_at` when that is set, as Wake() would.
class ScriptedTime final : public RealTime {
 public:
  std::uint64_t NowNs() override { return now; }
  bool SleepUntil(std::uint64_t deadline_ns) override {
    deadlines.push_back(deadline_ns);
    if (wake_at) {
      now = std::max(now, *wake_at);
      wake_at.reset();
      return true;
    }
    now = std::max(now, deadline_ns + lateness);
    return false;
  }
  void Wake() override {}

  std::uint64_t now = 0;
  std::uint64_t lateness = 0;
  std::optional<std::uint64_t> wake_at;
  std::vector<std::uint64_t> deadlines;
};

TEST(PacedClockTest, LateWakesNeitherMoveTheMachinesTimeNorAddUp) {
  // The fade's 64 waits of 10 ms on a host that wakes 3 ms late every time.
  ScriptedTime real;
  real.lateness = 3 * kMs;
  PacedClock clock(real, kVgaTimeScale, 0);
  for (int step = 1; step <= 64; ++step) {
    clock.WaitUntil(clock.Now() + kTenMs);
    EXPECT_EQ(clock.Now(), step * kTenMs);
  }
  // Each wait slept until its own instant, never 3 ms more for each one before.
  ASSERT_EQ(real.deadlines.size(), 64u);
  for (std::size_t i = 0; i < real.deadlines.size(); ++i) {
    EXPECT_EQ(real.deadlines[i], (i + 1) * 10 * kMs) << "wait " << i;
  }
}

TEST(PacedClockTest, AShortStallIsCaughtUpAndALongOneIsNot) {
  struct Case {
    const char* what;
    std::uint64_t stall_ns;
    std::uint64_t next_deadline_ns;  // of the first wait that sleeps after it
  };
  const Case cases[] = {
      // 100 ms late: the waits already due pass at once, the time as before.
      {"short", 100 * kMs, 120 * kMs},
      // 10 s late: time goes on from the wake, one wait's length later.
      {"long", 10'000 * kMs, 10 * kMs + 10'000 * kMs + 10 * kMs},
  };
  for (const Case& c : cases) {
    ScriptedTime real;
    PacedClock clock(real, kVgaTimeScale, 0);
    clock.WaitUntil(kTenMs);
    real.now += c.stall_ns;
    const std::size_t slept = real.deadlines.size();
    while (real.deadlines.size() == slept) clock.WaitUntil(clock.Now() + kTenMs);
    EXPECT_EQ(real.deadlines.back(), c.next_deadline_ns) << c.what;
    EXPECT_EQ(clock.TimeOf(clock.Now()), real.deadlines.back()) << c.what;
  }
}

TEST(PacedClockTest, AnEarlyWakeStandsWhereRealTimeIsWithinTheWait) {
  struct Case {
    const char* what;
    std::uint64_t woken_at_ns;
    Dots now;
  };
  // The machine stands at 20 ms and waits for 30 ms.
  const Case cases[] = {
      {"halfway", 25 * kMs, 25 * kDotsPerMillisecond},
      // Real time behind the machine's own (it ran ahead): never back.
      {"behind", 5 * kMs, 20 * kDotsPerMillisecond},
  };
  for (const Case& c : cases) {
    ScriptedTime real;
    PacedClock clock(real, kVgaTimeScale, 0);
    clock.PassTo(20 * kDotsPerMillisecond);
    real.wake_at = c.woken_at_ns;
    clock.WaitUntil(30 * kDotsPerMillisecond);
    EXPECT_EQ(clock.Now(), c.now) << c.what;
  }
}

TEST(PacedClockTest, PassToRunsAheadToANearTimeAndSleepsForAFarOne) {
  ScriptedTime real;
  PacedClock clock(real, kVgaTimeScale, 0);
  clock.PassTo(kDotsPerMillisecond);
  EXPECT_EQ(clock.Now(), kDotsPerMillisecond);
  EXPECT_TRUE(real.deadlines.empty());
  clock.PassTo(kDotsPerLine);  // an earlier time leaves it as it is
  EXPECT_EQ(clock.Now(), kDotsPerMillisecond);
  clock.PassTo(kTenMs);
  EXPECT_EQ(clock.Now(), kTenMs);
  EXPECT_EQ(real.deadlines, std::vector<std::uint64_t>{10 * kMs});
}

TEST(PacedClockTest, TheFirstWaitSleepsFromAnOriginAheadOfNow) {
  // --refresh host puts the origin on a vsync to come.
  ScriptedTime real;
  real.now = 1'000 * kMs;
  const TimeScale scale = HostRefreshTimeScale(16'666'667);
  PacedClock clock(real, scale, 1'005 * kMs);
  EXPECT_EQ(clock.Now(), 0u);
  clock.WaitUntil(RetraceStartTime(1));
  EXPECT_EQ(real.deadlines,
            std::vector<std::uint64_t>{1'005 * kMs + NanosecondsUntil(RetraceStartTime(1), scale)});
  EXPECT_EQ(clock.Now(), RetraceStartTime(1));
}

}  // namespace
}  // namespace pc
