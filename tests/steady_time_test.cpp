/*
 * Checks that SleepUntil returns false once its deadline passes and true when Wake ends it, even a
 * Wake made beforehand.
 */
#include "pc/steady_time.h"

#include <gtest/gtest.h>

#include <thread>

namespace pc {
namespace {

constexpr std::uint64_t kHourNs = 3'600'000'000'000;

TEST(SteadyTimeTest, ASleepEndsAtItsDeadlineUnwoken) {
  SteadyTime time;
  const std::uint64_t deadline = time.NowNs() + 2'000'000;
  EXPECT_FALSE(time.SleepUntil(deadline));
  EXPECT_GE(time.NowNs(), deadline);
}

TEST(SteadyTimeTest, WakeEndsASleepOnAnotherThread) {
  SteadyTime time;
  bool woken = false;
  std::thread sleeper([&] { woken = time.SleepUntil(time.NowNs() + kHourNs); });
  // Whether the sleeper is already asleep or not, the wake reaches it.
  time.Wake();
  // The join orders the sleeper's unlocked write to woken before the read below.
  sleeper.join();
  EXPECT_TRUE(woken);
}

TEST(SteadyTimeTest, AWakeBeforeASleepEndsThatSleepOnly) {
  SteadyTime time;
  time.Wake();
  EXPECT_TRUE(time.SleepUntil(time.NowNs() + kHourNs));
  // The sleep above used up the one wake, so this one runs out its 1 ms.
  EXPECT_FALSE(time.SleepUntil(time.NowNs() + 1'000'000));
}

}  // namespace
}  // namespace pc
