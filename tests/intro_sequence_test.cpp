// The intro's stages, their order and their timing, read from the machine's trace.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/logo_tables.h"
#include "pc/retrace.h"
#include "tests/intro_harness.h"
#include "tests/support/case_name.h"

namespace intro_test {
namespace {

// Appends the port events of one colour change, so expected lists match the trace write by write.
void AddColourWrite(std::vector<std::string>& events, int index, int red, int green, int blue) {
  const auto writes = test_support::DacColourEvents(index, red, green, blue);
  events.insert(events.end(), writes.begin(), writes.end());
}

// Everything the intro does but its retrace polls, for a run of `bodies` frames
// ended by `taken` ("61 1e").
std::vector<std::string> ExpectedEvents(int bodies, const std::string& taken) {
  std::vector<std::string> events = {"mode 13"};
  // The flash changes colour 0 only, through 64 levels, and each level is written before its wait.
  for (int level = 63; level >= 0; --level) {
    AddColourWrite(events, 0, level, level, level);
    events.push_back("wait 10");
  }
  // Colour 0 is left out because the flash has already brought it down to black.
  for (int index = 1; index <= 255; ++index) AddColourWrite(events, index, 0, 0, 0);
  for (const PaletteEntry& entry : LogoPalette) {
    AddColourWrite(events, entry.index, entry.red, entry.green, entry.blue);
  }
  // Counting from 1 gives one poll fewer than there are bodies: 30 bodies make 29 polls that
  // answer 0, then the one below that answers 1. A single body makes no 0 polls.
  for (int body = 1; body < bodies; ++body) events.push_back("keywaiting 0");
  events.push_back("keywaiting 1");
  events.push_back("takekey " + taken);
  for (int level = 63; level >= 0; --level) {
    // The closing fade writes all 256 colours per level, from 255 down. The order matters because
    // the lists are compared event by event.
    for (int index = 255; index >= 0; --index) AddColourWrite(events, index, level, level, level);
    events.push_back("wait 10");
  }
  events.push_back("mode 03");
  events.push_back("exit 0");
  return events;
}

// Compares two event lists and reports the first place where they differ.
void ExpectSameEvents(const std::vector<std::string>& expected,
                      const std::vector<std::string>& actual) {
  // Stops at the shorter list; the size check after the loop then reports missing or extra events.
  // A mismatch returns from this helper only, and the calling test carries on.
  for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
    ASSERT_EQ(expected[i], actual[i]) << "at event " << i;
  }
  EXPECT_EQ(expected.size(), actual.size());
}

// The space in "key " matters: it drops the lines for keys arriving but keeps "keywaiting", which
// the intro causes itself.
const std::vector<std::string_view> kNotTheIntrosOwn = {"retrace ", "in 3da ", "key "};

TEST(IntroSequence, StagesRunInOrderForAKeyInTheFrameLoop) {
  const int bodies = 30;
  // The first body starts at retrace 45, so the 30th starts at 45 + 29 = 74, and the key pressed
  // there is seen by that body's poll.
  const IntroRun run = RunIntroOnStandIn({.keys = {{AtFrame(kFirstBodyFrame + bodies - 1), "a"}}});
  EXPECT_EQ(run.result.end, pc::RunResult::End::kExited);
  EXPECT_EQ(run.result.status, 0);
  ExpectSameEvents(ExpectedEvents(bodies, "61 1e"), run.Events(kNotTheIntrosOwn));
}

TEST(IntroSequence, FadesWaitTenMillisecondsAfterEachLevel) {
  const IntroRun run = RunIntroOnStandIn({.keys = {{AtMilliseconds(2000), "space"}}});
  std::vector<std::uint64_t> waits;
  for (const TraceLine& line : run.trace) {
    if (line.event == "wait 10") waits.push_back(line.microseconds);
  }
  ASSERT_EQ(waits.size(), 128u);
  EXPECT_EQ(waits[0], 0u) << "the flash starts at power-on, as no code takes time";
  for (std::size_t i = 1; i < 64; ++i) EXPECT_EQ(waits[i] - waits[i - 1], 10'000u) << i;
  // Starts at 65 because the step from wait 63 to wait 64 spans the whole frame loop and depends
  // on when the key comes.
  for (std::size_t i = 65; i < 128; ++i) EXPECT_EQ(waits[i] - waits[i - 1], 10'000u) << i;
  // A wait is logged when it begins, so the program ends 10 ms after the last one is logged.
  EXPECT_EQ(run.trace.back().microseconds, waits.back() + 10'000);
}

TEST(IntroSequence, EveryFrameBodyStartsAtARetraceStart) {
  // Retrace 45 + 99 = 144 begins the 100th body, hence the 100 polls expected at the end.
  const IntroRun run = RunIntroOnStandIn({.keys = {{AtFrame(kFirstBodyFrame + 99), "a"}}});
  std::uint64_t last_retrace = 0;
  std::uint64_t last_retrace_time = 0;
  std::uint64_t bodies = 0;
  for (const TraceLine& line : run.trace) {
    if (line.event.starts_with("retrace ")) {
      last_retrace = std::stoull(line.event.substr(8));
      last_retrace_time = line.microseconds;
      EXPECT_EQ(line.microseconds, pc::DotsToMicroseconds(pc::RetraceStartTime(last_retrace)));
    }
    if (line.event.starts_with("keywaiting ")) {
      ++bodies;
      // Body n must follow retrace 45 + n - 1, so a skipped or doubled frame shows up here. The
      // time check below also requires the poll to carry the same time as that retrace.
      EXPECT_EQ(last_retrace, kFirstBodyFrame + bodies - 1);
      EXPECT_EQ(line.microseconds, last_retrace_time);
    }
  }
  EXPECT_EQ(bodies, 100u);
}

TEST(IntroSequence, KeyBeforeTheFrameLoopGivesExactlyOneBody) {
  // The key arrives during the flash and waits in the buffer until the loop's first poll. Retrace
  // 46 comes after the only body but early in the 640 ms closing fade, so the picture is still in
  // the graphics mode and shows what that body drew.
  const IntroRun run = RunIntroOnStandIn(
      {.keys = {{AtMilliseconds(100), "space"}}, .picture_frames = {kFirstBodyFrame + 1}});
  EXPECT_EQ(run.Count("keywaiting 1"), 1u);
  EXPECT_EQ(run.Count("keywaiting 0"), 0u);
  EXPECT_EQ(run.RetraceBefore("keywaiting 1"), kFirstBodyFrame);
  EXPECT_EQ(run.scroll_position, 2);
  const pc::Picture& picture = run.pictures.at(kFirstBodyFrame + 1);
  for (int y = 185; y <= 192; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(picture.pixels[y * 320 + x], 0) << x << "," << y;
  }
  EXPECT_EQ(run.result.status, 0);
}

struct KeyCase {
  const char* name;
  std::vector<std::string> keys;  // pressed 100 ms apart during the flash
  std::string taken;              // the takekey line's code and scan
  std::vector<pc::PcKey> left;    // what stays in the buffer
};

// Failure messages name the case.
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

class KeyEndsTheLoop : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyEndsTheLoop, TakesOneKeyWholeAndExitsWithZero) {
  const KeyCase& c = GetParam();
  RunSetup setup;
  // Keys come at 100, 200 and 300 ms, all before the flash ends at 640 ms, so they are all
  // buffered when the loop first polls.
  for (std::size_t i = 0; i < c.keys.size(); ++i) {
    setup.keys.push_back({AtMilliseconds(100 * (i + 1)), c.keys[i]});
  }
  const IntroRun run = RunIntroOnStandIn(setup);
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.Count("takekey " + c.taken), 1u);
  // The remaining keys must also keep the order in which they were pressed.
  EXPECT_EQ(run.keys_left, c.left);
  EXPECT_EQ(run.Count("mode 03"), 1u);
  EXPECT_EQ(run.final_picture.mode, 0x03);
}

// Keys without a character have code 00 and are told apart by their scan code; both bytes must go
// together, or a stray half would remain in the buffer. Ctrl+C arrives as code 03 and ends the
// intro with status 0, unlike Ctrl+Break, which gives 255.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyEndsTheLoop,
    testing::Values(KeyCase{"letter", {"a"}, "61 1e", {}},
                    KeyCase{"two_keys_leave_one", {"a", "b"}, "61 1e", {{0x62, 0x30}}},
                    KeyCase{"three_keys_leave_two",
                            {"esc", "enter", "shift+z"},
                            "1b 01",
                            {{0x0d, 0x1c}, {0x5a, 0x2c}}},
                    KeyCase{"function_key_taken_whole", {"f1"}, "00 3b", {}},
                    KeyCase{"cursor_key_taken_whole", {"up", "a"}, "00 48", {{0x61, 0x1e}}},
                    KeyCase{"ctrl_c_is_an_ordinary_key", {"ctrl+c"}, "03 2e", {}}),
    test_support::CaseName());

}  // namespace
}  // namespace intro_test
