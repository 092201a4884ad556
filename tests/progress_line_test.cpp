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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host::FormatProgress(c.done, c.planned, c.frames, c.real_seconds), c.text);
  }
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

  std::rewind(out);
  char text[256] = "";
  const std::size_t size = std::fread(text, 1, sizeof text - 1, out);
  std::fclose(out);
  EXPECT_EQ(std::string(text, size),
            "\r0.0s of 30.0s (0%), 16 frames\033[K"
            "\r\033[K");
}

}  // namespace
