// Runs the intro, or a small program, on a stand-in PC with a virtual clock and
// keeps what tests look at: the trace, the end, and pictures at chosen frames.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"
#include "tests/support/trace_capture.h"
#include "tests/support/when.h"

namespace intro_test {

// The opening flash ends 640 ms after power-on; the next retrace start, the 45th,
// begins the first body of the frame loop.
constexpr std::uint64_t kFirstBodyFrame = 45;

using test_support::AtFrame;
using test_support::AtMilliseconds;
using test_support::TraceLine;

struct IntroRun {
  pc::RunResult result;
  std::vector<TraceLine> trace;
  std::map<std::uint64_t, pc::Picture> pictures;  // by retrace number
  pc::Picture final_picture;
  std::vector<pc::PcKey> keys_left;  // what stays in the keyboard buffer
  std::int16_t scroll_position = 0;

  // The trace's events without times, leaving out those that start with any of `skip`.
  std::vector<std::string> Events(std::vector<std::string_view> skip = {}) const;
  // The number of the last `retrace` line before the line with `event`.
  std::uint64_t RetraceBefore(std::string_view event) const;
  std::size_t Count(std::string_view event) const;
};

struct RunSetup {
  std::vector<std::pair<pc::When, std::string>> keys;  // key names, as on the command line
  std::vector<std::uint64_t> picture_frames;           // retrace numbers to keep pictures of
  pc::Dots time_limit = 600 * pc::kDotsPerSecond;
};

IntroRun RunOnStandIn(const pc::Program& program, const RunSetup& setup);
IntroRun RunIntroOnStandIn(const RunSetup& setup);

}  // namespace intro_test
