// Ports, memory, pictures and the trace of the stand-in PC, and running it many times.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/retrace.h"
#include "pc/rom_font.h"
#include "platform/pc_services.h"
#include "tests/machine_test_support.h"

namespace pc {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

// Colours lie in the DAC as three bytes each, red, green and blue, so colour 0x11 starts at byte
// 17 * 3 = 51.
Rgb DacColour(const Machine& machine, int index) {
  const auto& dac = machine.vga().dac;
  return {dac[index * 3], dac[index * 3 + 1], dac[index * 3 + 2]};
}

TEST_F(MachineTest, DacPortsSetColours) {
  machine_.OutPort(0x3C8, 0x10);
  // One index serves six writes: after three components the card moves on to the next colour. Only
  // the low six bits of a component count, so 0x41 becomes 1.
  for (const std::uint8_t c : {0x3F, 0x20, 0x41, 1, 2, 3}) machine_.OutPort(0x3C9, c);
  EXPECT_EQ(DacColour(machine_, 0x10), (Rgb{63, 32, 1}));
  EXPECT_EQ(DacColour(machine_, 0x11), (Rgb{1, 2, 3}));
}

TEST_F(MachineTest, OtherPortsReadAllOnesAndIgnoreWrites) {
  for (const std::uint16_t port : {0x060, 0x3C7, 0x3C8, 0x3C9, 0x3D4, 0x3DB, 0xFFFF}) {
    EXPECT_EQ(machine_.InPort(port), 0xFF) << port;
  }
  machine_.OutPort(0x3C8, 5);
  machine_.OutPort(0x3C9, 1);
  // These writes come between the first component of colour 5 and the other two. The colour still
  // ends as 1, 2, 3, so they disturb neither the index nor the count of components.
  machine_.OutPort(0x3C7, 9);
  machine_.OutPort(0x3D4, 9);
  machine_.OutPort(0x3DA, 9);
  machine_.OutPort(0x3C9, 2);
  machine_.OutPort(0x3C9, 3);
  EXPECT_EQ(DacColour(machine_, 5), (Rgb{1, 2, 3}));
}

TEST_F(MachineTest, SegmentsMapToVideoMemoryAndTheRom) {
  machine_.PokeByte(0xA000, 0, 1);
  machine_.PokeByte(0xA000, 0xFFFF, 2);
  machine_.PokeByte(0xB800, 0, 'h');
  machine_.PokeByte(0xB800, 0x7FFF, 3);
  EXPECT_EQ(machine_.vga().graphics_memory[0], 1);
  EXPECT_EQ(machine_.vga().graphics_memory[0xFFFF], 2);
  EXPECT_EQ(machine_.PeekByte(0xA000, 0xFFFF), 2);
  EXPECT_EQ(machine_.vga().text_memory[0], 'h');
  EXPECT_EQ(machine_.PeekByte(0xB800, 0x7FFF), 3);

  // The ROM reads its font and takes no writes.
  for (int i = 0; i < 8; ++i) {
    // The font starts at offset 0xFA6E with eight bytes per character, so 'A' (65) lies 520 bytes
    // on, at 0xFC76.
    const auto offset = static_cast<std::uint16_t>(0xFA6E + 'A' * 8 + i);
    EXPECT_EQ(machine_.PeekByte(0xF000, offset), kRomFont['A' * 8 + i]);
  }
  const std::uint8_t rom_byte = machine_.PeekByte(0xF000, 0xFA6E + 8);
  // Writes a value that differs from the present one, even when 255 wraps to 0, so a write that
  // got through would show.
  machine_.PokeByte(0xF000, 0xFA6E + 8, static_cast<std::uint8_t>(rom_byte + 1));
  EXPECT_EQ(machine_.PeekByte(0xF000, 0xFA6E + 8), rom_byte);

  // Nothing else is there: past the text memory and in other segments.
  for (const std::uint16_t segment : {0x0000, 0x1234, 0xA800, 0xB000, 0xC000}) {
    // Segments are matched as they stand and not added up to a linear address. On a real PC
    // 0xA800:0x10 lies within the graphics memory; here it reads 0 even after a write.
    machine_.PokeByte(segment, 0x10, 0x77);
    EXPECT_EQ(machine_.PeekByte(segment, 0x10), 0) << segment;
  }
  // The text memory is 32 KB, so 0x7FFF is its last offset and 0x8000 the first one past it.
  machine_.PokeByte(0xB800, 0x8000, 0x77);
  EXPECT_EQ(machine_.PeekByte(0xB800, 0x8000), 0);
}

// One move within a single segment. Offsets are 16 bits and wrap at the segment's end, and a count
// of 0 moves nothing.
struct MoveCase {
  std::uint16_t segment;
  std::uint16_t destination;
  std::uint16_t source;
  std::uint16_t count;
};

// Each case fills a segment with a pattern, does the move byte by byte on a second machine and
// then with MoveBytesUp on the first, and compares all 65,536 bytes, so a write outside the
// destination counts as a difference too.
TEST_F(MachineTest, MoveBytesUpCopiesByteByByteFromLowToHigh) {
  const std::vector<MoveCase> cases = {
      {0xA000, 185 * 320, 185 * 320 + 2, 320},  // the scroller's move
      {0xA000, 0, 2, 320},
      {0xA000, 100, 50, 10},       // apart
      {0xA000, 5, 5, 100},         // onto itself
      {0xA000, 10, 0, 20},         // into its own source: repeats the first ten bytes
      {0xA000, 1, 0, 0xFFFF},      // smears byte 0 over the segment
      {0xA000, 0xFFF0, 0x10, 32},  // the destination wraps
      {0xA000, 0x10, 0xFFF8, 32},  // the source wraps
      {0xA000, 0, 0x8000, 0x8000},
      {0xA000, 7, 9, 0},
      {0xB800, 0, 160, 24 * 160},     // text screen up one line
      {0xB800, 0x7F00, 0x7F80, 256},  // reads past the text memory give 0
      {0xF000, 0xFA6E, 0, 16},        // the ROM stays as it is
  };
  for (const MoveCase& c : cases) {
    VirtualClock clock;
    auto machine = std::make_unique<Machine>(clock);
    std::vector<std::uint8_t> expected(0x10000);
    for (int i = 0; i < 0x10000; ++i) {
      const auto offset = static_cast<std::uint16_t>(i);
      // The multiple of 7 alone repeats every 256 bytes; adding the high byte shifts each block by
      // one, so offset 0 holds 0 and offset 0x100 holds 1. A copy from the wrong block therefore
      // shows.
      machine->PokeByte(c.segment, offset, static_cast<std::uint8_t>(i * 7 + (i >> 8)));
      // Read back and not computed, because the ROM and the offsets past the text memory do not
      // keep what was written.
      expected[i] = machine->PeekByte(c.segment, offset);
    }
    // The reference: one byte at a time, as REP MOVSB, through the same memory map.
    {
      VirtualClock reference_clock;
      auto reference = std::make_unique<Machine>(reference_clock);
      for (int i = 0; i < 0x10000; ++i) {
        reference->PokeByte(c.segment, static_cast<std::uint16_t>(i), expected[i]);
      }
      for (std::uint16_t i = 0; i < c.count; ++i) {
        // The casts wrap the offsets as the 16-bit registers do: destination 0xFFF0 plus 16 gives
        // 0.
        const auto from = static_cast<std::uint16_t>(c.source + i);
        const auto to = static_cast<std::uint16_t>(c.destination + i);
        // The upward order matters when the ranges overlap. Moving 20 bytes from 0 to 10 first
        // copies bytes 0 to 9 to 10 to 19, then reads those copies again for 20 to 29.
        reference->PokeByte(c.segment, to, reference->PeekByte(c.segment, from));
      }
      for (int i = 0; i < 0x10000; ++i) {
        expected[i] = reference->PeekByte(c.segment, static_cast<std::uint16_t>(i));
      }
    }
    machine->MoveBytesUp(c.segment, c.destination, c.source, c.count);
    // Counting gives one failure per case where a check per byte could give thousands.
    int differences = 0;
    for (int i = 0; i < 0x10000; ++i) {
      if (machine->PeekByte(c.segment, static_cast<std::uint16_t>(i)) != expected[i]) ++differences;
    }
    EXPECT_EQ(differences, 0) << std::hex << "segment " << c.segment << " to " << c.destination
                              << " from " << c.source << " count " << c.count;
  }
}

TEST_F(MachineTest, PictureCopiesWhatTheCardShows) {
  machine_.CallVideoBiosSetMode(0x13);
  machine_.PokeByte(0xA000, 0, 9);
  // The visible screen is 320 * 200 = 64,000 bytes, so this is its last pixel.
  machine_.PokeByte(0xA000, 63'999, 10);
  machine_.PokeByte(0xA000, 64'000, 11);  // beyond the visible screen
  machine_.OutPort(0x3C8, 200);
  for (const std::uint8_t c : {4, 5, 6}) machine_.OutPort(0x3C9, c);
  Picture picture = machine_.TakePicture();
  EXPECT_EQ(picture.mode, 0x13);
  EXPECT_EQ(picture.pixels[0], 9);
  EXPECT_EQ(picture.pixels[63'999], 10);
  EXPECT_EQ(picture.dac[200 * 3 + 2], 6);
  EXPECT_EQ(picture.dac, machine_.vga().dac);

  machine_.CallVideoBiosSetMode(0x03);
  // The character byte of the last cell of 25 rows of 80: (2,000 - 1) * 2 = 3998. The mode set
  // comes first, since it leaves the screen as spaces with attribute 0x07.
  machine_.PokeByte(0xB800, 3998, 'z');
  picture = machine_.TakePicture();
  EXPECT_EQ(picture.mode, 0x03);
  EXPECT_EQ(picture.text[0], ' ');
  EXPECT_EQ(picture.text[1], 0x07);
  EXPECT_EQ(picture.text[3998], 'z');
}

void TracedProgram() {
  CallVideoBiosSetMode(0x13);
  OutPort(0x3C8, 0x05);
  OutPort(0x3C9, 0x3F);
  InPort(0x60);
  // The first read answers 0 at time 0; the second, asking again with nothing changed, runs on to
  // the retrace start and answers 08.
  InPort(0x3DA);
  InPort(0x3DA);
  WaitMilliseconds(10);
  KeyWaiting();
  TakeKey();
  ExitProgram(3);
}

// Serves two tests: with a break pending TakeKey ends the program at once, and with no input at
// all it waits until the time limit.
void TracedBreak() {
  CallVideoBiosSetMode(0x03);
  TakeKey();
}

TEST_F(MachineTest, TraceHasOneLinePerEvent) {
  machine_.ScheduleInput(AtTime(30 * kDotsPerMillisecond), Key('a', 0x1E));
  RecordTrace();
  machine_.Run(TracedProgram);
  // Lines start with the time in microseconds, rounded down: the first retrace, at dot 329,600, is
  // 329,600 / 25.175 = 13092. A wait is noted when it starts, so the next line comes 10,000 later.
  EXPECT_EQ(Trace(),
            "0 mode 13\n"
            "0 out 3c8 05\n"
            "0 out 3c9 3f\n"
            "0 in 060 ff\n"
            "0 in 3da 00\n"
            "13092 retrace 1\n"
            "13092 in 3da 08\n"
            "13092 wait 10\n"
            "23092 keywaiting 0\n"
            "27360 retrace 2\n"
            "30000 key 61 1e\n"
            "30000 takekey 61 1e\n"
            "30000 exit 3\n");
}

TEST_F(MachineTest, TraceOfABreak) {
  machine_.ScheduleInput(AtTime(0), BreakKey());
  RecordTrace();
  machine_.Run(TracedBreak);
  // Input due at time 0 is delivered before the program's first call, so the break comes ahead of
  // the mode set. The console bytes are '^', 'C', carriage return and line feed.
  EXPECT_EQ(Trace(),
            "0 break\n"
            "0 key 00 00\n"
            "0 mode 03\n"
            "0 console 5e 43 0d 0a\n"
            "0 exit 255\n");
}

TEST_F(MachineTest, TraceOfTheTimeLimit) {
  machine_.SetTimeLimit(1000 * kDotsPerMillisecond);
  RecordTrace();
  const RunResult result = machine_.Run(TracedBreak);
  EXPECT_EQ(result.end, RunResult::End::kTimeLimit);
  // The line break in front makes the whole last line match, and as the trace ends here, no exit
  // line follows a time limit.
  EXPECT_TRUE(Trace().ends_with("\n1000000 timelimit\n")) << Trace();
}

TEST(MachineRunsTest, ManyMachinesRunOneAfterAnotherInOneProcess) {
  std::vector<std::string> traces;
  for (int run = 0; run < 4; ++run) {
    test_support::TraceCapture trace;
    VirtualClock clock;
    Machine machine(clock);
    machine.SetTrace(trace.file());
    machine.ScheduleInput(AtFrame(5), Key('r', 0x13));
    std::uint8_t taken_code = 0;
    const RunResult result = machine.Run([&] {
      CallVideoBiosSetMode(0x13);
      // Passes three retraces and writes one pixel after each; TakeKey then waits for the key that
      // comes with the fifth.
      for (int i = 0; i < 3; ++i) {
        while ((InPort(0x3DA) & 0x08) == 0) {
        }
        while ((InPort(0x3DA) & 0x08) != 0) {
        }
        PokeByte(0xA000, static_cast<std::uint16_t>(i), 0x20);
      }
      taken_code = TakeKey();
      ExitProgram(9);
    });
    traces.push_back(trace.Text());
    EXPECT_EQ(result.end, RunResult::End::kExited) << run;
    EXPECT_EQ(result.status, 9) << run;
    EXPECT_EQ(taken_code, 'r') << run;
    EXPECT_EQ(machine.Now(), RetraceStartTime(5)) << run;
    EXPECT_EQ(machine.vga().graphics_memory[2], 0x20) << run;
  }
  // Equal traces show that no state is carried over from one machine to the next in the process.
  for (const std::string& trace : traces) EXPECT_EQ(trace, traces[0]);
}

void ExitSeven() {
  ExitProgram(7);
}

using MachineDeathTest = MachineTest;

TEST_F(MachineDeathTest, ServicesWithoutARunningMachineAbortWithAMessage) {
  // The run is over when the services are called, so this thread has no running machine.
  // EXPECT_DEATH makes the call in a child process, and the abort does not end the test itself.
  machine_.Run(ExitSeven);
  EXPECT_DEATH(InPort(0x3DA), "InPort: no stand-in PC is running a program on this thread");
  EXPECT_DEATH(TakeKey(), "TakeKey: no stand-in PC");
}

TEST_F(MachineDeathTest, AMachineRunsOneProgramOnly) {
  machine_.Run(ExitSeven);
  EXPECT_DEATH(machine_.Run(ExitSeven), "runs one program only");
}

}  // namespace
}  // namespace pc
