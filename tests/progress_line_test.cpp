#include "linux_host/progress_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pc/clock.h"

namespace {

TEST(FormatProgressTest, SaysDonePlannedFramesSpeedAndTimeLeft) {
  struct Case {
    pc::Dots done;
    pc::Dots planned;
    std::uint64_t frames;
    double real_seconds;
    const char* text;
  };
  const Case cases[] = {
      {15 * pc::kDotsPerSecond, 30 * pc::kDotsPerSecond, 1051, 0.5,
       "15.0s of 30.0s (50%), 1051 frames, 30x real time, 0.5s left"},
      {90 * pc::kDotsPerSecond, 3600 * pc::kDotsPerSecond, 6307, 9.0,
       "1m30s of 1h00m (2%), 6307 frames, 10x real time, 5m51s left"},
      // Past the plan (the fade after the last key): nothing left to wait for.
      {31 * pc::kDotsPerSecond, 30 * pc::kDotsPerSecond, 2170, 2.0,
       "31.0s of 30.0s (103%), 2170 frames, 16x real time, 0.0s left"},
      {0, 30 * pc::kDotsPerSecond, 0, 0.0, "0.0s of 30.0s (0%), 0 frames"},
      // Slower than real time, the speed keeps a decimal.
      {pc::kDotsPerSecond, 10 * pc::kDotsPerSecond, 70, 2.5,
       "1.0s of 10.0s (10%), 70 frames, 0.4x real time, 22.5s left"},
      {pc::kDotsPerSecond, 2 * pc::kDotsPerSecond, 70, 25.0,
       "1.0s of 2.0s (50%), 70 frames, 0.04x real time, 25.0s left"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::FormatProgress(c.done, c.planned, c.frames, c.real_seconds), c.text);
  }
}

// The line's bytes on `out` since the start.
std::string Written(std::FILE* out) {
  const long size = std::ftell(out);
  std::rewind(out);
  std::string text(static_cast<std::size_t>(size), '\0');
  EXPECT_EQ(std::fread(text.data(), 1, text.size(), out), text.size());
  return text;
}

// Nothing in the first second; then the line, redrawn in place; cleared at the end.
TEST(ProgressLineTest, DrawsAfterASecondAndClearsAtTheEnd) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  double now = 100.0;
  host::ProgressLine line(30 * pc::kDotsPerSecond, out, [&] { return now; });
  pc::VirtualClock clock;
  pc::Machine machine(clock);

  now = 100.5;
  line.OnRetraceStart(machine, 8);
  EXPECT_EQ(std::ftell(out), 0);
  now = 101.5;
  line.OnRetraceStart(machine, 16);
  line.OnRunEnd(machine, pc::RunResult{});

  const std::string written = Written(out);
  std::fclose(out);
  EXPECT_EQ(written,
            "\r0.0s of 30.0s (0%), 16 frames\033[K"
            "\r\033[K");
}

// Within the redraw interval a retrace draws nothing; after it, the next does.
TEST(ProgressLineTest, RedrawsAFewTimesASecondOnly) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  double now = 100.0;
  host::ProgressLine line(30 * pc::kDotsPerSecond, out, [&] { return now; });
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  now = 101.0;
  line.OnRetraceStart(machine, 8);
  const long first = std::ftell(out);
  EXPECT_GT(first, 0);
  now = 101.1;
  line.OnRetraceStart(machine, 16);
  EXPECT_EQ(std::ftell(out), first);
  now = 101.2;
  line.OnRetraceStart(machine, 24);
  EXPECT_GT(std::ftell(out), first);
  std::fclose(out);
}

// Cut to one column short of the terminal's width; without escapes, spaces
// erase the longer line before and the line at the end.
TEST(ProgressLineTest, FitsTheTerminalWithOrWithoutEscapes) {
  struct Case {
    bool escapes;
    int width;
    std::string written;
  };
  const Case cases[] = {
      {true, 20, "\r0.0s of 1h00m (0%),\033[K\r0.0s of 1h00m (0%),\033[K\r\033[K"},
      {true, 200,
       "\r0.0s of 1h00m (0%), 8 frames\033[K\r0.0s of 1h00m (0%), 1000 frames\033[K\r\033[K"},
      {false, 0,
       "\r0.0s of 1h00m (0%), 8 frames\r0.0s of 1h00m (0%), 1000 frames\r" + std::string(31, ' ') +
           "\r"},
      {false, 31,
       "\r0.0s of 1h00m (0%), 8 frames\r0.0s of 1h00m (0%), 1000 frame\r" + std::string(30, ' ') +
           "\r"},
  };
  for (const Case& c : cases) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    double now = 100.0;
    host::ProgressLine line(
        3600 * pc::kDotsPerSecond, out, [&] { return now; },
        host::ProgressTerminal{.escapes = c.escapes, .width = [&] { return c.width; }});
    pc::VirtualClock clock;
    pc::Machine machine(clock);
    now = 101.0;
    line.OnRetraceStart(machine, 8);
    now = 102.0;
    line.OnRetraceStart(machine, 1000);
    line.OnRunEnd(machine, pc::RunResult{});
    EXPECT_EQ(Written(out), c.written) << c.escapes << " " << c.width;
    std::fclose(out);
  }
}

}  // namespace
