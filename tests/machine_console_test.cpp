// The console services on the stand-in PC: keys, the break key and its two break
// tests, the exit, and input and power-off from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc_services.h"
#include "tests/machine_test_support.h"
#include "tests/support/glyph_cell.h"

namespace pc {
namespace {

class ConsoleTest : public MachineTest {
 protected:
  // Takes one key, then notes how many are left.
  Program TakeOneKeyAndCount() {
    return [this] {
      // The key is taken before the count, so the count leaves it out: with two keys queued the
      // program notes 1.
      codes_.push_back(TakeKey());
      counts_.push_back(KeyboardBufferCount(machine_.keyboard()));
      ExitProgram(0);
    };
  }
  // Polls for a key between retraces, then takes it.
  Program WaitForAKeyByPolling() {
    return [this] {
      while (!KeyWaiting()) {
        // The first loop waits for the retrace bit to rise and the second for it to fall, so
        // KeyWaiting is asked once per frame. Without the second loop the first would pass at once
        // for as long as the bit stays set.
        while ((InPort(0x3DA) & 0x08) == 0) {
        }
        while ((InPort(0x3DA) & 0x08) != 0) {
        }
      }
      codes_.push_back(TakeKey());
      ExitProgram(0);
    };
  }

  int KeysLeft() const { return KeyboardBufferCount(machine_.keyboard()); }
  ::testing::AssertionResult GlyphCellShows(int column, int row, std::uint8_t character) const {
    return test_support::GlyphCellShows(machine_.vga().graphics_memory, column, row, character, 15);
  }
  std::string TextRow(int row, int length) const {
    std::string text;
    // A text cell is two bytes, the character and then its attribute, and a row has 80 cells: row
    // 1, column 2 is byte (80 + 2) * 2 = 164.
    for (int c = 0; c < length; ++c)
      text += static_cast<char>(machine_.vga().text_memory[(row * 80 + c) * 2]);
    return text;
  }

  // Filled by the program and read after the run. It stays empty when TakeKey ends the program,
  // because push_back is then not reached.
  std::vector<std::uint8_t> codes_;
  std::vector<int> counts_;
};

TEST_F(ConsoleTest, KeyWaitingTakesNothing) {
  machine_.ScheduleInput(AtTime(0), Key('a', 0x1E));
  machine_.Run([this] {
    counts_.push_back(KeyWaiting());
    // The second 1 proves that the first call left the key in the buffer; the bools are stored as
    // ints.
    counts_.push_back(KeyWaiting());
    codes_.push_back(TakeKey());
    counts_.push_back(KeyWaiting());
    ExitProgram(0);
  });
  EXPECT_EQ(counts_, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(codes_, (std::vector<std::uint8_t>{'a'}));
}

TEST_F(ConsoleTest, ExtendedKeyIsTakenWhole) {
  // An extended key has code 0 and is told apart by its scan code. One TakeKey returns the 0 and
  // removes the whole entry, so the next entry is 'q' and not a left-over 0x3B.
  machine_.ScheduleInput(AtTime(0), Key(0x00, 0x3B));
  machine_.ScheduleInput(AtTime(0), Key('q', 0x10));
  const RunResult result = machine_.Run(TakeOneKeyAndCount());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(codes_, (std::vector<std::uint8_t>{0}));
  EXPECT_EQ(counts_, (std::vector<int>{1}));
  EXPECT_EQ(KeyboardBufferPeek(machine_.keyboard()), (PcKey{'q', 0x10}));
}

TEST_F(ConsoleTest, TakeKeyWaitsForTheNextKey) {
  // Two and a half seconds; multiplying before dividing keeps the half, where 5 / 2 alone would
  // give 2. The clock must stand exactly there afterwards, so TakeKey returns at the moment the
  // key arrives.
  machine_.ScheduleInput(AtTime(kDotsPerSecond * 5 / 2), Key('z', 0x2C));
  machine_.Run(TakeOneKeyAndCount());
  EXPECT_EQ(codes_, (std::vector<std::uint8_t>{'z'}));
  EXPECT_EQ(machine_.Now(), kDotsPerSecond * 5 / 2);
}

TEST_F(ConsoleTest, CtrlCIsAnOrdinaryKey) {
  // Code 3 alone is no break: it is taken like any key and the exit status stays 0.
  machine_.ScheduleInput(AtTime(0), Key(0x03, 0x2E));
  const RunResult result = machine_.Run(TakeOneKeyAndCount());
  EXPECT_EQ(codes_, (std::vector<std::uint8_t>{3}));
  EXPECT_EQ(result.end, RunResult::End::kExited);
  EXPECT_EQ(result.status, 0);
}

TEST_F(ConsoleTest, ExitProgramEndsTheRunWithItsStatus) {
  const RunResult result = machine_.Run([] { ExitProgram(7); });
  EXPECT_EQ(result.end, RunResult::End::kExited);
  EXPECT_EQ(result.status, 7);
}

TEST_F(ConsoleTest, ProgramThatReturnsExitsWithStatusZero) {
  const RunResult result = machine_.Run([] {});
  EXPECT_EQ(result.end, RunResult::End::kExited);
  EXPECT_EQ(result.status, 0);
}

TEST_F(ConsoleTest, BreakLeavesAKeyOfCodeZeroAndScanZero) {
  machine_.ScheduleInput(AtTime(0), BreakKey());
  const RunResult result = machine_.Run([this] {
    // A pending break does not end the program here. KeyWaiting counts its zero key as a waiting
    // key, and the program runs on to ExitProgram.
    counts_.push_back(KeyWaiting());
    const std::optional<PcKey> key = KeyboardBufferPeek(machine_.keyboard());
    // 0xFF stands for an empty buffer, so a missing key cannot pass for the expected zeros.
    codes_.push_back(key ? key->code : 0xFF);
    codes_.push_back(key ? key->scan : 0xFF);
    ExitProgram(0);
  });
  EXPECT_EQ(counts_, (std::vector<int>{1}));
  EXPECT_EQ(codes_, (std::vector<std::uint8_t>{0, 0}));
  EXPECT_EQ(result.status, 255);  // the break test in ExitProgram
}

TEST_F(ConsoleTest, BreakBeforeTakeKeyEndsTheProgramThereWithCaretCOnTheGraphicsScreen) {
  // All three inputs fall within the 20 ms wait below, so 'x', the break and 'y' are queued when
  // TakeKey is called. It must end the program although 'x' came before the break, and the buffer
  // is left empty.
  machine_.ScheduleInput(AtTime(kDotsPerMillisecond), Key('x', 0x2D));
  machine_.ScheduleInput(AtTime(2 * kDotsPerMillisecond), BreakKey());
  machine_.ScheduleInput(AtTime(3 * kDotsPerMillisecond), Key('y', 0x15));
  bool passed_break_test = false;
  const RunResult result = machine_.Run([&] {
    CallVideoBiosSetMode(0x13);
    // Fills the top 16 lines with one colour, so that pixel 16, just right of the two 8-pixel
    // cells, shows whether the output went too far.
    for (std::uint16_t i = 0; i < 320 * 16; ++i) PokeByte(0xA000, i, 0x44);
    WaitMilliseconds(20);
    TakeKey();
    passed_break_test = true;
    ExitProgram(0);
  });
  EXPECT_FALSE(passed_break_test);
  EXPECT_EQ(result.end, RunResult::End::kExited);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(KeysLeft(), 0);
  EXPECT_EQ(machine_.vga().mode, 0x13);
  EXPECT_TRUE(GlyphCellShows(0, 0, '^'));
  EXPECT_TRUE(GlyphCellShows(1, 0, 'C'));
  EXPECT_EQ(machine_.vga().graphics_memory[16], 0x44);  // beyond the two cells
  EXPECT_EQ(machine_.vga().cursor_row, 1);
  EXPECT_EQ(machine_.vga().cursor_column, 0);
}

TEST_F(ConsoleTest, BreakAfterTakeKeyIsCaughtByExitProgramOnTheTextScreen) {
  machine_.ScheduleInput(AtTime(0), Key('a', 0x1E));
  // The break arrives halfway through the 10 ms wait, after the only TakeKey, which leaves
  // ExitProgram as the place that catches it.
  machine_.ScheduleInput(AtTime(5 * kDotsPerMillisecond), BreakKey());
  const RunResult result = machine_.Run([this] {
    codes_.push_back(TakeKey());
    CallVideoBiosSetMode(0x03);
    WaitMilliseconds(10);
    ExitProgram(0);
  });
  EXPECT_EQ(codes_, (std::vector<std::uint8_t>{'a'}));
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(KeysLeft(), 0);
  // The blank third cell and the cursor at the start of row 1 show that the carriage return and
  // line feed moved the cursor and were not drawn.
  EXPECT_EQ(TextRow(0, 3), "^C ");
  EXPECT_EQ(machine_.vga().text_memory[1], 0x07);
  EXPECT_EQ(machine_.vga().cursor_row, 1);
  EXPECT_EQ(machine_.vga().cursor_column, 0);
}

TEST_F(ConsoleTest, BreakWhileTakeKeyWaitsEndsTheProgramAtOnce) {
  machine_.ScheduleInput(AtTime(3 * kDotsPerMillisecond), BreakKey());
  const RunResult result = machine_.Run(TakeOneKeyAndCount());
  EXPECT_TRUE(codes_.empty());
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(machine_.Now(), 3 * kDotsPerMillisecond);
}

TEST_F(ConsoleTest, BreakIntoAFullBufferStillEndsTheProgram) {
  // Fifteen keys fill the buffer, so the zero key of the break finds no room. The break must
  // therefore be remembered apart from the buffer, and the key after it must not cancel it.
  for (int i = 0; i < 15; ++i) machine_.ScheduleInput(AtTime(0), Key('k', 0x25));
  machine_.ScheduleInput(AtTime(0), BreakKey());
  machine_.ScheduleInput(AtTime(0), Key('l', 0x26));
  RecordTrace();
  const RunResult result = machine_.Run(TakeOneKeyAndCount());
  EXPECT_EQ(result.status, 255);
  EXPECT_TRUE(codes_.empty());
  EXPECT_EQ(KeysLeft(), 0);
  EXPECT_EQ(Trace().find("key 00 00"), std::string::npos);  // dropped, so not traced
  EXPECT_NE(Trace().find("0 break\n"), std::string::npos);
}

TEST_F(ConsoleTest, BreakFromTheHostJustBeforeExitProgramIsCaughtThere) {
  const RunResult result = machine_.Run([this] {
    // No time passes between the break and the exit, so ExitProgram has to notice a break that
    // came in since the last service call.
    machine_.PressBreak();
    ExitProgram(0);
  });
  EXPECT_EQ(result.status, 255);
}

void PollForever() {
  // The loop has no exit of its own and calls nothing but InPort, so an end requested by the host
  // must take effect inside that call.
  for (;;) {
    while ((InPort(0x3DA) & 0x08) == 0) {
    }
    while ((InPort(0x3DA) & 0x08) != 0) {
    }
  }
}

// Runs `program` while another thread, once the program runs, calls `host`.
template <typename Host>
RunResult RunWithHost(Machine& machine, const Program& program, Host host) {
  std::atomic<bool> program_started = false;
  // The thread is made before Run, which blocks until the program ends. It holds back `host` until
  // the flag is set, so the call cannot come before the program runs.
  std::thread host_thread([&] {
    while (!program_started) std::this_thread::yield();
    host();
  });
  const RunResult result = machine.Run([&] {
    program_started = true;
    program();
  });
  // The thread uses this function's locals by reference, so it must be finished before they go
  // away.
  host_thread.join();
  return result;
}

TEST_F(ConsoleTest, KeyFromAnotherThreadReachesThePollingProgram) {
  const RunResult result = RunWithHost(machine_, WaitForAKeyByPolling(), [&] {
    machine_.PressKey({'h', 0x23});
  });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(codes_, (std::vector<std::uint8_t>{'h'}));
}

TEST_F(ConsoleTest, BreakFromAnotherThreadEndsTheProgram) {
  // The zero key of the break makes KeyWaiting return 1 and so ends the polling; TakeKey then ends
  // the program before a code is noted.
  const RunResult result =
      RunWithHost(machine_, WaitForAKeyByPolling(), [&] { machine_.PressBreak(); });
  EXPECT_EQ(result.end, RunResult::End::kExited);
  EXPECT_EQ(result.status, 255);
  EXPECT_TRUE(codes_.empty());
}

// The host's ways to end a program that never ends by itself; the first wins.
struct HostEndCase {
  const char* name;
  std::function<void(Machine&)> end;
  RunResult::End expected_end;
  int expected_status;
  // The last two trace events in order: what ended the run, then the exit with its status.
  std::vector<std::string> last_events;
};

TEST_F(ConsoleTest, TheHostEndsAProgramThatPollsForeverFromAnotherThread) {
  const HostEndCase cases[] = {
      {"power off",
       [](Machine& m) { m.PowerOff(); },
       RunResult::End::kPoweredOff,
       255,
       {"poweroff", "exit 255"}},
      {"stop",
       [](Machine& m) { m.Stop(143); },
       RunResult::End::kStopped,
       143,
       {"stop", "exit 143"}},
      {"stop, then power off",
       [](Machine& m) {
         // Stop comes first, so the end, the status 129 and the trace are all its own, and the
         // later PowerOff changes none of them.
         m.Stop(129);
         m.PowerOff();
       },
       RunResult::End::kStopped,
       129,
       {"stop", "exit 129"}},
      {"power off, then stop",
       [](Machine& m) {
         m.PowerOff();
         m.Stop(143);
       },
       RunResult::End::kPoweredOff,
       255,
       {"poweroff", "exit 255"}},
  };
  for (const HostEndCase& c : cases) {
    // A machine runs one program only, so each case gets its own. The trace is declared first and
    // is therefore destroyed last.
    test_support::TraceCapture trace;
    VirtualClock clock;
    Machine machine(clock);
    machine.SetTrace(trace.file());
    const RunResult result = RunWithHost(machine, PollForever, [&] { c.end(machine); });
    EXPECT_EQ(result.end, c.expected_end) << c.name;
    EXPECT_EQ(result.status, c.expected_status) << c.name;
    const std::vector<test_support::TraceLine> lines = trace.Lines();
    // Leaves the test when there are too few lines, since the index size() - 2 below would wrap
    // round.
    ASSERT_GE(lines.size(), 2u) << c.name;
    EXPECT_EQ((std::vector<std::string>{lines[lines.size() - 2].event, lines.back().event}),
              c.last_events)
        << c.name;
  }
}

}  // namespace
}  // namespace pc
