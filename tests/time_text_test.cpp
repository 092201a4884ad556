#include "host_common/time_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pc::Dots;
using pc::kDotsPerMillisecond;
using pc::kDotsPerSecond;

// One text and the dots it must give; nullopt means that the text must be refused.
struct DurationCase {
  std::string text;
  std::optional<Dots> dots;
};

TEST(ParseDurationTest, ReadsEachUnitAndRejectsTheRest) {
  const DurationCase cases[] = {
      {"0s", 0},
      {"1s", kDotsPerSecond},
      {"30s", 30 * kDotsPerSecond},
      {"3600s", 3600 * kDotsPerSecond},
      {"1.5s", kDotsPerSecond * 3 / 2},
      {"0.25s", 250 * kDotsPerMillisecond},
      {"250ms", 250 * kDotsPerMillisecond},
      {"1ms", kDotsPerMillisecond},
      {"10m", 600 * kDotsPerSecond},
      {"1h", 3600 * kDotsPerSecond},
      {"1.5h", 5400 * kDotsPerSecond},
      // A microsecond is 25.175 dots: rounded up, so that nothing arrives early.
      {"0.000001s", 26},
      {"0.000000001s", 1},
      {"1us", 26},
      // A trace's instant in microseconds, as the window wrote it, read back to
      // the first dot the trace shows at that microsecond.
      {"3123456us", pc::MicrosecondsToDots(3'123'456)},
      {"1.5us", 38},
      {"1s1us", kDotsPerSecond + 26},
      {"1us1s", std::nullopt},
      {"1us500ms", std::nullopt},
      // Parts in ever smaller units, as the progress line shows times.
      {"1m30s", 90 * kDotsPerSecond},
      {"1h30m", 5400 * kDotsPerSecond},
      {"1h09m", 4140 * kDotsPerSecond},
      {"1h0m30s", 3630 * kDotsPerSecond},
      {"2m0.5s", kDotsPerSecond * 241 / 2},
      {"1s500ms", kDotsPerSecond * 3 / 2},
      {"1m59.999s", kDotsPerSecond * 119999 / 1000},
      // A later part a whole unit above it or more is no clock's reading.
      {"1m90s", std::nullopt},
      {"1h60m", std::nullopt},
      {"1h90s", std::nullopt},
      {"1m60s", std::nullopt},
      {"1s1000ms", std::nullopt},
      {"30s1m", std::nullopt},
      {"1m1m", std::nullopt},
      {"1.5m30s", std::nullopt},
      {"1m30", std::nullopt},
      {"1hm", std::nullopt},
      {"m30s", std::nullopt},
      {"", std::nullopt},
      {"s", std::nullopt},
      {"5", std::nullopt},
      {"5x", std::nullopt},
      {"-1s", std::nullopt},
      {"+1s", std::nullopt},
      {"1.s", std::nullopt},
      {".5s", std::nullopt},
      {"1.2.3s", std::nullopt},
      {"1 s", std::nullopt},
      {"1S", std::nullopt},
      {"0.0000000001s", std::nullopt},
      {"99999999999999999999s", std::nullopt},
      {"999999999999h", std::nullopt},
      // The whole hours fit in 64 bits of dots; with the fraction they do not.
      {"203539049h", Dots{203539049} * 3600 * kDotsPerSecond},
      {"203539049.9h", std::nullopt},
      {"203539049h59m", std::nullopt},
  };
  for (const DurationCase& c : cases) {
    EXPECT_EQ(host_common::ParseDuration(c.text), c.dots) << c.text;
  }
}

TEST(ParseWhenTest, ReadsFramesAndTimes) {
  const std::optional<pc::When> frame = host_common::ParseWhen("f120");
  // The assertion ends the test here on an empty result, before the lines below dereference it.
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->kind, pc::When::Kind::kFrame);
  EXPECT_EQ(frame->frame, 120u);

  const std::optional<pc::When> time = host_common::ParseWhen("1.5s");
  ASSERT_TRUE(time.has_value());
  EXPECT_EQ(time->kind, pc::When::Kind::kTime);
  EXPECT_EQ(time->time, kDotsPerSecond * 3 / 2);

  // Frame 0 is refused in text, so f1 is the lowest frame that can be named. The f must be small,
  // come first and be followed by digits alone.
  for (const char* bad : {"f0", "f", "f-1", "f1.5", "F3", "f3s", "3f", "x"}) {
    EXPECT_EQ(host_common::ParseWhen(bad).has_value(), false) << bad;
  }
}

// A unit is used only if it divides the time: 90 s is no whole number of minutes and stays "90s".
// At 25.175 dots to the microsecond, 25 dots still round up to one microsecond, while 26 need two.
TEST(FormatDurationTest, UsesTheLargestWholeUnit) {
  const std::pair<Dots, std::string> cases[] = {
      {3600 * kDotsPerSecond, "1h"},
      {7200 * kDotsPerSecond, "2h"},
      {600 * kDotsPerSecond, "10m"},
      {90 * kDotsPerSecond, "90s"},
      {kDotsPerSecond * 3 / 2, "1.5s"},
      {250 * kDotsPerMillisecond, "250ms"},
      {0, "0ms"},
      // Rounded up to the microsecond: a time above 0 never reads as 0s.
      {25, "0.000001s"},
      {26, "0.000002s"},
      {3, "0.000001s"},
      {kDotsPerSecond + 1, "1.000001s"},
      // Past 23 years a product in microseconds would overflow 64 bits.
      {kDotsPerSecond * 900'000'000 + kDotsPerSecond / 2, "900000000.5s"},
  };
  for (const auto& [dots, text] : cases) EXPECT_EQ(host_common::FormatDuration(dots), text) << dots;
}

}  // namespace
