// The machine on a stack of its own, run in turns by a host of the test's: each
// turn ends at the machine's next wait, with that wait's instant.
#include "linux_host/window/machine_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host_common/machine_turns.h"
#include "intro/run_intro.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/paced_clock.h"
#include "pc/steady_time.h"
#include "pc/time_scale.h"
#include "tests/support/trace_capture.h"
#include "tests/support/when.h"

namespace host {
namespace {

constexpr pc::KeyInput kSpace{.key = pc::PcKey{0x20, 0x39}};
// Time 0 an hour from now: every wait is due later than real time, so each one
// ends a turn and none is woken by real time.
constexpr std::uint64_t kHourNs = 3'600'000'000'000;
constexpr std::uint64_t kKeyFrame = 300;

// A host that sleeps not at all: it notes each deadline and does what the test
// asks at that turn.
class ScriptedHost final : public host_common::HostSleep {
 public:
  void SleepUntilDeadlineOrEvent(std::uint64_t deadline_ns) override {
    deadlines.push_back(deadline_ns);
    if (at_turn) at_turn(deadlines.size());
  }

  std::function<void(std::size_t)> at_turn;
  std::vector<std::uint64_t> deadlines;
};

struct StackedRun {
  pc::RunResult result;
  std::string trace;
  std::vector<std::uint64_t> deadlines;
  std::uint64_t retraces = 0;
};

// The intro on its own stack on the paced clock, its key at kKeyFrame unless
// `at_turn` ends it.
StackedRun RunIntroInTurns(std::function<void(pc::Machine&, std::size_t)> at_turn = {}) {
  test_support::TraceCapture trace;
  pc::Machine* running = nullptr;
  StackedRun run;
  MachineStack stack([&] { run.result = running->Run(RunIntro); });
  pc::PacedClock clock(stack, pc::kVgaTimeScale, pc::SteadyNanoseconds() + kHourNs);
  pc::Machine machine(clock);
  running = &machine;
  machine.SetTrace(trace.file());
  if (!at_turn) machine.ScheduleInput(test_support::AtFrame(kKeyFrame), kSpace);
  ScriptedHost host;
  if (at_turn) host.at_turn = [&](std::size_t turn) { at_turn(machine, turn); };
  host_common::RunInTurns(stack, host);
  run.trace = trace.Text();
  run.deadlines = host.deadlines;
  run.retraces = machine.RetraceCount();
  return run;
}

TEST(MachineStackTest, TheIntroInTurnsTracesAsHeadless) {
  std::string headless_trace;
  {
    test_support::TraceCapture trace;
    pc::VirtualClock clock;
    pc::Machine machine(clock);
    machine.SetTrace(trace.file());
    machine.ScheduleInput(test_support::AtFrame(kKeyFrame), kSpace);
    ASSERT_EQ(machine.Run(RunIntro).status, 0);
    headless_trace = trace.Text();
  }
  const StackedRun run = RunIntroInTurns();
  EXPECT_EQ(run.result.end, pc::RunResult::End::kExited);
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(test_support::ParseTrace(run.trace), test_support::ParseTrace(headless_trace));
  // Every frame's waits ended turns, each at a later instant than the one before.
  EXPECT_GE(run.deadlines.size(), run.retraces);
  for (std::size_t i = 1; i < run.deadlines.size(); ++i) {
    ASSERT_LT(run.deadlines[i - 1], run.deadlines[i]) << "turn " << i;
  }
}

TEST(MachineStackTest, APowerOffBetweenTurnsUnwindsTheRunOnItsStack) {
  const StackedRun run = RunIntroInTurns([](pc::Machine& machine, std::size_t turn) {
    if (turn == 50) machine.PowerOff();
  });
  EXPECT_EQ(run.result.end, pc::RunResult::End::kPoweredOff);
  EXPECT_EQ(run.result.status, 255);
  // The power-off ends the run at the machine's next step: no wait after it.
  EXPECT_EQ(run.deadlines.size(), 50u);
}

TEST(MachineStackTest, AKeyBetweenTurnsEndsTheWaitItCameIn) {
  const StackedRun run = RunIntroInTurns([](pc::Machine& machine, std::size_t turn) {
    if (turn == 2000) machine.PressKey(kSpace.key);
  });
  EXPECT_EQ(run.result.end, pc::RunResult::End::kExited);
  EXPECT_EQ(run.result.status, 0);
  // The wait it came in ended as it began (real time is still before the
  // clock's origin), not at its deadline: the key is in before the next retrace.
  const std::vector<test_support::TraceLine> lines = test_support::ParseTrace(run.trace);
  const auto key =
      std::find_if(lines.begin(), lines.end(),
                   [](const test_support::TraceLine& line) { return line.event == "key 20 39"; });
  ASSERT_NE(key, lines.end());
  ASSERT_NE(key, lines.begin());
  EXPECT_EQ(key->microseconds, std::prev(key)->microseconds);
  EXPECT_EQ(std::prev(key)->event, "in 3da 00");
}

TEST(MachineStackTest, AWakeTellsTheSleepThatAnEventCameFirst) {
  std::vector<bool> woken;
  MachineStack* self = nullptr;
  MachineStack stack([&] {
    woken.push_back(self->SleepUntil(100));
    woken.push_back(self->SleepUntil(200));
    self->Wake();
    woken.push_back(self->SleepUntil(300));
  });
  self = &stack;
  EXPECT_EQ(stack.RunToNextWait(), std::optional<std::uint64_t>(100));
  stack.Wake();
  EXPECT_EQ(stack.RunToNextWait(), std::optional<std::uint64_t>(200));
  // The wake that came while no sleep ran ended the next one at once.
  EXPECT_EQ(stack.RunToNextWait(), std::nullopt);
  EXPECT_EQ(woken, (std::vector<bool>{true, false, true}));
}

TEST(MachineStackTest, AnExceptionThatLeavesTheRunComesOutOfTheTurn) {
  MachineStack* self = nullptr;
  MachineStack stack([&] {
    self->SleepUntil(100);
    throw std::runtime_error("out of memory");
  });
  self = &stack;
  EXPECT_EQ(stack.RunToNextWait(), std::optional<std::uint64_t>(100));
  EXPECT_THROW(stack.RunToNextWait(), std::runtime_error);
}

}  // namespace
}  // namespace host
