// The signals that end a run: each reaches the watcher while it watches, and one
// that comes after is dropped instead of ending the process.
#include "linux_host/run_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/case_name.h"

namespace host {
namespace {

using namespace std::chrono_literals;

bool Pending(int signal) {
  sigset_t pending;
  return sigpending(&pending) == 0 && sigismember(&pending, signal) == 1;
}

TEST(RunSignals, EachSignalWhileWatchingReachesTheWatcherByNumber) {
  RunSignals run_signals;
  std::vector<int> seen;
  std::promise<void> all_seen;
  const std::vector<int> sent = {SIGINT, SIGTERM, SIGINT, SIGHUP};
  run_signals.Watch([&](int signal) {
    seen.push_back(signal);
    if (seen.size() == sent.size()) all_seen.set_value();
  });
  for (const int signal : sent) {
    kill(getpid(), signal);
    // The watcher takes one pending signal at a time: wait for each to be taken
    // before sending the next, or two of a kind would merge into one.
    while (Pending(signal)) std::this_thread::yield();
  }
  ASSERT_EQ(all_seen.get_future().wait_for(10s), std::future_status::ready);
  run_signals.Stop();
  EXPECT_EQ(seen, sent);
}

struct LateCase {
  const char* name;
  int signal;
  bool watched;
};

// Failure messages name the case.
void PrintTo(const LateCase& c, std::ostream* out) {
  *out << c.name;
}

class LateSignal : public testing::TestWithParam<LateCase> {};

TEST_P(LateSignal, IsDroppedWhenTheRunEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        {
          RunSignals run_signals;
          if (GetParam().watched) {
            run_signals.Watch([](int) { std::_Exit(3); });
            run_signals.Stop();
          }
          kill(getpid(), GetParam().signal);
        }
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Moments, LateSignal,
                         testing::Values(LateCase{"sigint_after_the_watcher_stopped", SIGINT, true},
                                         LateCase{"sigint_with_no_watcher", SIGINT, false},
                                         LateCase{"sigterm_after_the_watcher_stopped", SIGTERM,
                                                  true},
                                         LateCase{"sighup_with_no_watcher", SIGHUP, false}),
                         test_support::CaseName());

}  // namespace
}  // namespace host
