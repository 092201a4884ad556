#include "linux_host/progress_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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
      // Past the plan the run still goes on: never 100% or more, and no time
      // left is claimed.
      {31 * pc::kDotsPerSecond, 30 * pc::kDotsPerSecond, 2170, 2.0,
       "31.0s of 30.0s (99%), 2170 frames, 16x real time"},
      {30 * pc::kDotsPerSecond, 30 * pc::kDotsPerSecond, 2100, 2.0,
       "30.0s of 30.0s (99%), 2100 frames, 15x real time"},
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

// The plan holds the closing fade after the last key, so that while it runs
// the line still has time left.
TEST(PlannedEndTest, IsUntilOrTheLastKeysFadeWithinTheTimeLimit) {
  const pc::Dots second = pc::kDotsPerSecond;
  // The frame that takes the key, then 64 fade steps of 10 ms.
  const pc::Dots after_a_key = pc::kDotsPerFrame + 640 * pc::kDotsPerMillisecond;
  const pc::When at_20s{.kind = pc::When::Kind::kTime, .time = 20 * second};
  const pc::When at_5s{.kind = pc::When::Kind::kTime, .time = 5 * second};
  struct Case {
    std::vector<host::ScheduledInput> keys;
    std::optional<pc::When> until;
    pc::Dots time_limit;
    pc::Dots end;
  };
  const Case cases[] = {
      {{{at_20s, {}}}, std::nullopt, 3600 * second, 20 * second + after_a_key},
      {{{at_20s, {}}, {at_5s, {}}}, std::nullopt, 3600 * second, 20 * second + after_a_key},
      {{{at_20s, {}}}, std::nullopt, 20 * second + 1, 20 * second + 1},
      {{}, at_20s, 3600 * second, 20 * second},
      {{{at_5s, {}}}, at_20s, 3600 * second, 20 * second},
  };
  for (const Case& c : cases) {
    host::HostOptions options;
    options.headless = true;
    options.keys = c.keys;
    options.until = c.until;
    options.time_limit = c.time_limit;
    EXPECT_EQ(host::PlannedEnd(options), c.end) << c.keys.size() << " " << c.time_limit;
  }
  // 20.5s into a run with a key at 20s is within the plan.
  host::HostOptions options;
  options.keys = {{at_20s, {}}};
  EXPECT_EQ(host::FormatProgress(20 * second + second / 2, host::PlannedEnd(options), 1435, 2.0),
            "20.5s of 20.7s (99%), 1435 frames, 10x real time, 0.1s left");
}

// Cut to the width by whole fields from the right, never inside a number.
TEST(FitProgressTest, DropsWholeFieldsFromTheRight) {
  const std::string line = "20.5s of 80.0s (25%), 1436 frames, 95x real time, 0.6s left";
  const struct {
    std::size_t columns;
    const char* text;
  } cases[] = {
      {200, "20.5s of 80.0s (25%), 1436 frames, 95x real time, 0.6s left"},
      {59, "20.5s of 80.0s (25%), 1436 frames, 95x real time, 0.6s left"},
      {58, "20.5s of 80.0s (25%), 1436 frames, 95x real time"},
      {39, "20.5s of 80.0s (25%), 1436 frames"},
      {33, "20.5s of 80.0s (25%), 1436 frames"},
      {32, "20.5s of 80.0s (25%)"},
      {19, "20.5s of 80.0s"},
      {7, "20.5s"},
      {4, ""},
      {0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::FitProgress(line, c.columns), c.text) << c.columns;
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

// Cut to one column short of the terminal's width by whole fields; without escapes, spaces
// erase the longer line before and the line at the end.
TEST(ProgressLineTest, FitsTheTerminalWithOrWithoutEscapes) {
  struct Case {
    bool escapes;
    int width;
    std::string written;
  };
  const Case cases[] = {
      {true, 20, "\r0.0s of 1h00m (0%)\033[K\r0.0s of 1h00m (0%)\033[K\r\033[K"},
      {true, 200,
       "\r0.0s of 1h00m (0%), 8 frames\033[K\r0.0s of 1h00m (0%), 1000 frames\033[K\r\033[K"},
      // One column takes nothing, as the last one is never written.
      {true, 1, "\r\033[K\r\033[K\r\033[K"},
      {false, 0,
       "\r0.0s of 1h00m (0%), 8 frames\r0.0s of 1h00m (0%), 1000 frames\r" + std::string(31, ' ') +
           "\r"},
      {false, 31,
       "\r0.0s of 1h00m (0%), 8 frames\r0.0s of 1h00m (0%)" + std::string(10, ' ') + "\r" +
           std::string(18, ' ') + "\r"},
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
