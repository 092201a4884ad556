// Time on the stand-in PC: the retrace bit, polling, waits, the time limit,
// scheduled input and the observers' view of the timeline.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "pc/retrace.h"
#include "platform/pc_services.h"
#include "tests/machine_test_support.h"

namespace pc {
namespace {

// Reads port 0x3DA until the retrace bit is 0, then until it is 1, as the intro
// does; returns the number of reads.
int WaitForRetraceCountingReads() {
  int reads = 0;
  // Leaves a retrace that is already under way; without this loop a call made at a retrace start
  // would return at once. From time 0 the reads give 0 and 8, two in all; from inside a retrace
  // they give 8, 0 and 8, three in all.
  do {
    ++reads;
  } while ((InPort(0x3DA) & 0x08) != 0);
  do {
    ++reads;
  } while ((InPort(0x3DA) & 0x08) == 0);
  return reads;
}

TEST(RetraceTimingTest, FramesRunAtTheVgaRate) {
  EXPECT_EQ(kDotsPerFrame, 359'200u);
  EXPECT_NEAR(static_cast<double>(kDotsPerSecond) / kDotsPerFrame, 70.086, 0.0005);
  EXPECT_EQ(RetraceStartTime(1), 412u * 800u);
  EXPECT_EQ(RetraceStartTime(3) - RetraceStartTime(2), kDotsPerFrame);
}

TEST(RetraceTimingTest, RetraceBitIsSetForOneRunOf1600DotsPerFrame) {
  for (std::uint64_t frame = 0; frame < 3; ++frame) {
    const Dots start = frame * kDotsPerFrame;
    Dots set = 0;
    int runs = 0;
    for (Dots t = start; t < start + kDotsPerFrame; ++t) {
      if (InRetrace(t)) {
        ++set;
        // Asked only when the bit is set, which it is not at time 0, so the dot before power-on is
        // not looked at. A clear bit one dot earlier marks the start of a run.
        if (!InRetrace(t - 1)) {
          ++runs;
          // The loop counts frames from 0 and RetraceStartTime from 1.
          EXPECT_EQ(t, RetraceStartTime(frame + 1));
        }
      }
    }
    // 1600 dots are two lines.
    EXPECT_EQ(set, 1600u) << "frame " << frame;
    EXPECT_EQ(runs, 1) << "frame " << frame;
  }
}

TEST(RetraceTimingTest, NextRetraceChangeIsTheNextFlipOfTheBit) {
  // Steps of 97 dots land at least 16 times in each retrace of 1600 dots, without testing every
  // dot.
  for (Dots t = 0; t < 2 * kDotsPerFrame; t += 97) {
    const Dots next = NextRetraceChange(t);
    ASSERT_GT(next, t);
    // The bit still has its old value one dot before the reported change and the new one at the
    // change itself.
    ASSERT_EQ(InRetrace(next - 1), InRetrace(t)) << t;
    ASSERT_NE(InRetrace(next), InRetrace(t)) << t;
  }
  const Dots start = RetraceStartTime(2);
  // The edges: the last dot before a retrace, its first dot, its last dot and the first dot after
  // it. At a flip the answer must be the next flip, not the present time.
  EXPECT_EQ(NextRetraceChange(start - 1), start);
  EXPECT_EQ(NextRetraceChange(start), start + 1600);
  EXPECT_EQ(NextRetraceChange(start + 1599), start + 1600);
  EXPECT_EQ(NextRetraceChange(start + 1600), RetraceStartTime(3));
}

class PollingTest : public MachineTest {
 protected:
  // Waits `start_delay_ms`, then polls for five retraces, noting when each wait
  // returned and how many reads it took.
  Program PollFiveRetraces(std::uint16_t start_delay_ms) {
    // The delay is captured by value, because the program runs after this function has returned.
    return [this, start_delay_ms] {
      WaitMilliseconds(start_delay_ms);
      for (int i = 0; i < 5; ++i) {
        poll_reads_.push_back(WaitForRetraceCountingReads());
        poll_times_.push_back(machine_.Now());
      }
      ExitProgram(0);
    };
  }

  std::vector<Dots> poll_times_;
  std::vector<int> poll_reads_;
};

TEST_F(PollingTest, ReturnsAtEachRetraceStartExactly) {
  machine_.Run(PollFiveRetraces(0));
  ASSERT_EQ(poll_times_.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(poll_times_[i], RetraceStartTime(i + 1)) << i;
    // Every poll after the first starts at a retrace start with the bit set. Its first read runs
    // on to the end of that retrace and gives 0, its second to the next start and gives 8.
    EXPECT_EQ(poll_reads_[i], 2) << i;
  }
  EXPECT_EQ(machine_.RetraceCount(), 5u);
}

TEST_F(PollingTest, CalledInsideARetraceWaitsForTheNextOne) {
  // A whole number of milliseconds that ends inside some retrace.
  std::uint16_t start_delay_ms = 0;
  std::uint64_t frame = 0;
  for (std::uint16_t ms = 1; ms < 1000 && start_delay_ms == 0; ++ms) {
    // The search stops at 113 ms: 113 * 25,175 = 2,844,775 dots, which is 330,375 dots into its
    // frame and so within the retrace from 329,600 to 331,200.
    const Dots t = ms * kDotsPerMillisecond;
    if (InRetrace(t)) {
      start_delay_ms = ms;
      // Division counts the seven whole frames passed, and frames count from 1, so this is frame
      // 8.
      frame = t / kDotsPerFrame + 1;
    }
  }
  ASSERT_NE(start_delay_ms, 0);
  machine_.Run(PollFiveRetraces(start_delay_ms));
  ASSERT_EQ(poll_times_.size(), 5u);
  // The retrace of frame 8 has already begun, so the first poll must skip it and return at the
  // start of the ninth.
  EXPECT_EQ(poll_times_[0], RetraceStartTime(frame + 1));
  EXPECT_EQ(poll_reads_[0], 3);
  EXPECT_EQ(poll_times_[4], RetraceStartTime(frame + 5));
}

TEST_F(MachineTest, WaitMillisecondsMovesTheClockExactly) {
  std::vector<Dots> wait_times;
  machine_.Run([&] {
    wait_times.push_back(machine_.Now());
    // Covers the two ends of the 16-bit range: 0 must leave the clock where it is, and 65535 is
    // the longest single wait.
    for (const std::uint16_t ms : {10, 0, 1, 65535}) {
      WaitMilliseconds(ms);
      wait_times.push_back(machine_.Now());
    }
    ExitProgram(0);
  });
  ASSERT_EQ(wait_times.size(), 5u);
  EXPECT_EQ(wait_times[1] - wait_times[0], 251'750u);
  EXPECT_EQ(wait_times[2], wait_times[1]);
  EXPECT_EQ(wait_times[3] - wait_times[2], 25'175u);
  // The product is 1,649,843,625, which still fits in 32 unsigned bits.
  EXPECT_EQ(wait_times[4] - wait_times[3], 65'535u * 25'175u);
  // The retraces on the way were all passed.
  std::uint64_t passed = 0;
  while (RetraceStartTime(passed + 1) <= wait_times[4]) ++passed;
  // Most of these retraces start within one long wait, so the machine must count those it passes
  // and not only those a program polls for.
  EXPECT_EQ(machine_.RetraceCount(), passed);
}

// A real clock wakes late: here every wait ends three lines after its time, past
// the end of the two-line retrace.
class LateClock final : public Clock {
 public:
  Dots Now() override { return now_; }
  // Wakes 2400 dots late, 800 after a retrace of 1600 dots has ended. Taking the maximum keeps the
  // time from going back when the wait is for a moment already past.
  void WaitUntil(Dots time) override { now_ = std::max(now_, time + 3 * kDotsPerLine); }

 private:
  Dots now_ = 0;
};

TEST(RetraceTimingTest, APollThatWakesAfterTheRetraceStillSeesIt) {
  LateClock clock;
  Machine machine(clock);
  // Turns a poll that misses the retraces into a time-limit end, where the test would otherwise
  // hang.
  machine.SetTimeLimit(10 * kDotsPerFrame);
  const RunResult result = machine.Run([] {
    // A read that looked at the bit only after waking would find it clear again each time. To
    // finish, the poll must be told of the flip it waited for.
    for (int frame = 1; frame <= 5; ++frame) WaitForRetraceCountingReads();
    ExitProgram(0);
  });
  EXPECT_EQ(result.end, RunResult::End::kExited);
  EXPECT_EQ(machine.RetraceCount(), 5u);
}

void PollForever() {
  for (;;) WaitForRetraceCountingReads();
}
void WaitForever() {
  for (;;) WaitMilliseconds(1000);
}
void WaitForAKeyForever() {
  // With no key scheduled this does not return, so the run ends inside TakeKey.
  TakeKey();
  ExitProgram(0);
}

TEST(TimeLimitTest, EndsAProgramThatNeverExitsAtTheLimit) {
  // Dot 50,362,345 is no whole millisecond or line, so an end rounded to either would show. The
  // 140th retrace, at dot 50,258,400, is the last one before it.
  const Dots limit = 2 * kDotsPerSecond + 12'345;
  // The limit must take effect in each of the three services that let time pass: a port poll, a
  // wait and a wait for a key.
  for (void (*program)() : {PollForever, WaitForever, WaitForAKeyForever}) {
    VirtualClock clock;
    Machine machine(clock);
    machine.SetTimeLimit(limit);
    const RunResult result = machine.Run(program);
    EXPECT_EQ(result.end, RunResult::End::kTimeLimit);
    EXPECT_EQ(machine.Now(), limit);
    std::uint64_t passed = 0;
    while (RetraceStartTime(passed + 1) <= limit) ++passed;
    EXPECT_EQ(machine.RetraceCount(), passed);
  }
}

// A planned end (--until) ends the run as the time limit does, but names
// itself in the trace; of the two at the same time, the planned end came.
TEST(TimeLimitTest, APlannedEndEndsTheRunWithItsOwnTraceEvent) {
  struct Case {
    Dots limit;
    Dots planned_end;
    RunResult::End end;
    const char* last_event;
  };
  const Dots second = kDotsPerSecond;
  // The planned end comes before the limit, at the same dot, and after it; the middle case settles
  // which one wins a tie.
  const Case cases[] = {
      {3 * second, 2 * second, RunResult::End::kPlannedEnd, "until"},
      {2 * second, 2 * second, RunResult::End::kPlannedEnd, "until"},
      {2 * second, 3 * second, RunResult::End::kTimeLimit, "timelimit"},
  };
  for (const Case& c : cases) {
    std::FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    VirtualClock clock;
    Machine machine(clock);
    machine.SetTimeLimit(c.limit);
    machine.SetPlannedEnd(c.planned_end);
    machine.SetTrace(trace);
    const RunResult result = machine.Run(WaitForAKeyForever);
    EXPECT_EQ(result.end, c.end) << c.last_event;
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(machine.Now(), std::min(c.limit, c.planned_end));
    // The machine wrote through this same stream, which now stands at its end, so reading has to
    // start over.
    std::rewind(trace);
    std::string last_line;
    char line[256];
    while (std::fgets(line, sizeof line, trace) != nullptr) last_line = line;
    std::fclose(trace);
    // Drops the time before the first space, so "2000000 until" leaves "until". The line break is
    // added because fgets keeps it.
    EXPECT_EQ(last_line.substr(last_line.find(' ') + 1), std::string(c.last_event) + "\n");
  }
}

class ScheduledInputTest : public MachineTest {
 protected:
  struct KeySeen {
    Dots time;
    std::uint64_t frame;
    bool waiting;
  };

  void NoteKeyCheck() {
    // Braced values are evaluated left to right, so the time and the retrace count are noted
    // before KeyWaiting is called.
    key_checks_.push_back({machine_.Now(), machine_.RetraceCount(), KeyWaiting()});
  }
  Program CheckForKeysAtEachRetrace() {
    return [this] {
      // Check i falls at the start of retrace i + 1.
      for (int i = 0; i < 6; ++i) {
        WaitForRetraceCountingReads();
        NoteKeyCheck();
      }
      ExitProgram(0);
    };
  }
  Program CheckForKeysEveryMillisecond() {
    return [this] {
      // The check before the loop makes the index equal to the milliseconds passed, from 0 to 8.
      NoteKeyCheck();
      for (int i = 0; i < 8; ++i) {
        WaitMilliseconds(1);
        NoteKeyCheck();
      }
      ExitProgram(0);
    };
  }

  // The index of the first check that saw a key waiting, or -1.
  int FirstWaiting() const {
    for (std::size_t i = 0; i < key_checks_.size(); ++i) {
      if (key_checks_[i].waiting) return static_cast<int>(i);
    }
    return -1;
  }

  std::vector<KeySeen> key_checks_;
};

TEST_F(ScheduledInputTest, KeyForAFrameIsThereWhenThatRetraceStarts) {
  machine_.ScheduleInput(AtFrame(3), Key('a', 0x1E));
  machine_.Run(CheckForKeysAtEachRetrace());
  // The third check is made right at the start of retrace 3, so the key must be in the buffer by
  // the time the poll sees the bit.
  ASSERT_EQ(FirstWaiting(), 2);
  EXPECT_EQ(key_checks_[2].frame, 3u);
  EXPECT_EQ(key_checks_[2].time, RetraceStartTime(3));
}

TEST_F(ScheduledInputTest, KeyForATimeArrivesThen) {
  // The key comes at dot 125,998, just 123 dots after the check at 5 ms, so the check at 6 ms is
  // the first to see it. In the trace 125,998 / 25.175 is rounded down to 5004.
  machine_.ScheduleInput(AtTime(5 * kDotsPerMillisecond + 123), Key('a', 0x1E));
  RecordTrace();
  machine_.Run(CheckForKeysEveryMillisecond());
  ASSERT_EQ(FirstWaiting(), 6);
  EXPECT_EQ(key_checks_[6].time, 6 * kDotsPerMillisecond);
  EXPECT_NE(Trace().find("\n5004 key 61 1e\n"), std::string::npos) << Trace();
}

TEST_F(ScheduledInputTest, KeysAtPowerOnAreWaitingFromTheStart) {
  machine_.ScheduleInput(AtTime(0), Key('a', 0x1E));
  // Frame 0 stands for power-on just as time 0 does, so neither key waits for a retrace.
  machine_.ScheduleInput(AtFrame(0), Key('b', 0x30));
  machine_.Run(CheckForKeysEveryMillisecond());
  EXPECT_EQ(FirstWaiting(), 0);
  EXPECT_EQ(KeyboardBufferCount(machine_.keyboard()), 2);
}

TEST_F(ScheduledInputTest, InputsArriveInTimeOrderAndInScheduleOrderAtOneTime) {
  std::vector<std::uint8_t> keys_taken;
  // Scheduled first but due last, so the order of the calls alone would give the wrong result; 'a'
  // and 'b' share one time and keep their order.
  machine_.ScheduleInput(AtTime(2 * kDotsPerSecond), Key('c', 0x2E));
  machine_.ScheduleInput(AtTime(kDotsPerSecond), Key('a', 0x1E));
  machine_.ScheduleInput(AtTime(kDotsPerSecond), Key('b', 0x30));
  machine_.Run([&] {
    for (int i = 0; i < 3; ++i) keys_taken.push_back(TakeKey());
    ExitProgram(0);
  });
  EXPECT_EQ(keys_taken, (std::vector<std::uint8_t>{'a', 'b', 'c'}));
  EXPECT_EQ(machine_.Now(), 2 * kDotsPerSecond);
}

// Notes the machine's clock at each callback, so a test can check both the order of the events and
// the exact dot at which they were reported.
class TimelineRecorder : public MachineObserver {
 public:
  void OnRetraceStart(const Machine& machine, std::uint64_t frame) override {
    retraces.emplace_back(frame, machine.Now());
  }
  void OnDisplayStart(const Machine& machine) override { displays.push_back(machine.Now()); }
  void OnRunEnd(const Machine& machine, const RunResult& result) override {
    ends.emplace_back(result.status, machine.Now());
  }

  std::vector<std::pair<std::uint64_t, Dots>> retraces;
  std::vector<Dots> displays;
  std::vector<std::pair<int, Dots>> ends;
};

void PollThreeRetracesAndExit() {
  for (int i = 0; i < 3; ++i) WaitForRetraceCountingReads();
  ExitProgram(4);
}

TEST_F(MachineTest, ObserversSeeRetracesDisplayStartsAndTheEnd) {
  TimelineRecorder recorder;
  // Added before the run, because the first display start is reported at time 0.
  machine_.AddObserver(&recorder);
  machine_.Run(PollThreeRetracesAndExit);
  const std::vector<std::pair<std::uint64_t, Dots>> retraces = {
      {1, RetraceStartTime(1)}, {2, RetraceStartTime(2)}, {3, RetraceStartTime(3)}};
  EXPECT_EQ(recorder.retraces, retraces);
  // The program exits at the start of the third retrace, dot 1,048,000, before the next display
  // start at 1,077,600, so there are three retraces and also three display starts.
  EXPECT_EQ(recorder.displays, (std::vector<Dots>{0, kDotsPerFrame, 2 * kDotsPerFrame}));
  ASSERT_EQ(recorder.ends.size(), 1u);
  EXPECT_EQ(recorder.ends[0], (std::pair<int, Dots>{4, RetraceStartTime(3)}));
}

}  // namespace
}  // namespace pc
