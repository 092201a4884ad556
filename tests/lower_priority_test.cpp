/*
 * Compares the scheduling policy the kernel reports inside the work, in a thread it starts, and in
 * the caller before and after.
 */
#include "linux_host/window/lower_priority.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <utility>

namespace host {
namespace {

TEST(LowerPriorityTest, TheWorkAndTheThreadsItStartsRunAtTheIdlePriority) {
  const int caller = sched_getscheduler(0);
  const std::pair<int, int> policies = OnLowerPriorityThread([] {
    int started = -1;
    std::thread encoder([&started] { started = sched_getscheduler(0); });
    // Joined first, so `started` is written before it is read.
    encoder.join();
    return std::pair{sched_getscheduler(0), started};
  });
  EXPECT_EQ(policies, std::pair(SCHED_IDLE, SCHED_IDLE));
  // The caller, the intro's side, keeps its own.
  EXPECT_EQ(sched_getscheduler(0), caller);
  // Had the caller been idle already, the checks above would prove nothing.
  EXPECT_NE(caller, SCHED_IDLE);
}

}  // namespace
}  // namespace host
