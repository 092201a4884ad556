// Ctrl+C in the terminal: SIGINT reaches the watcher while it watches, and one
// that comes after is dropped instead of ending the process.
#include "linux_host/terminal_break.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "tests/support/case_name.h"

namespace host {
namespace {

using namespace std::chrono_literals;

bool SigintPending() {
  sigset_t pending;
  return sigpending(&pending) == 0 && sigismember(&pending, SIGINT) == 1;
}

TEST(TerminalBreak, EachSigintWhileWatchingCallsTheBreak) {
  TerminalBreak terminal_break;
  int calls = 0;
  std::promise<void> second_call;
  terminal_break.Watch([&] {
    if (++calls == 2) second_call.set_value();
  });
  kill(getpid(), SIGINT);
  // The watcher takes one pending SIGINT at a time: wait for the first to be
  // taken before sending the second, or the two would merge into one.
  while (SigintPending()) std::this_thread::yield();
  kill(getpid(), SIGINT);
  ASSERT_EQ(second_call.get_future().wait_for(10s), std::future_status::ready);
  terminal_break.Stop();
  EXPECT_EQ(calls, 2);
}

struct LateCase {
  const char* name;
  bool watched;
};

// Failure messages name the case.
void PrintTo(const LateCase& c, std::ostream* out) {
  *out << c.name;
}

class LateSigint : public testing::TestWithParam<LateCase> {};

TEST_P(LateSigint, IsDroppedWhenTheBreakEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        {
          TerminalBreak terminal_break;
          if (GetParam().watched) {
            terminal_break.Watch([] { std::_Exit(3); });
            terminal_break.Stop();
          }
          kill(getpid(), SIGINT);
        }
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Moments, LateSigint,
                         testing::Values(LateCase{"after_the_watcher_stopped", true},
                                         LateCase{"with_no_watcher", false}),
                         test_support::CaseName());

}  // namespace
}  // namespace host
