/*
 * Runs a program on a fresh virtual machine and gathers what can be observed into one IntroRun.
 * Keys, time limit, trace and picture observer are all set up before the machine runs, since the
 * run goes to its end in a single call. Pictures are collected during the run; the final picture
 * and leftover keys are read from the machine afterwards, while it still exists. The query methods
 * then work on the stored trace alone.
 */
#include "tests/intro_harness.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host_common/key_names.h"
#include "intro/run_intro.h"
#include "intro/scroller.h"
#include "pc/keyboard_buffer.h"

namespace intro_test {
namespace {

// Holds references to the frame list and the result, so both must outlive the machine's run.
class PictureKeeper final : public pc::MachineObserver {
 public:
  PictureKeeper(const std::vector<std::uint64_t>& frames, IntroRun& run)
      : frames_(frames), run_(run) {}
  void OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) override {
    if (std::find(frames_.begin(), frames_.end(), frame) != frames_.end()) {
      run_.pictures[frame] = machine.TakePicture();
    }
  }

 private:
  const std::vector<std::uint64_t>& frames_;
  IntroRun& run_;
};

}  // namespace

std::vector<std::string> IntroRun::Events(std::vector<std::string_view> skip) const {
  std::vector<std::string> events;
  for (const TraceLine& line : trace) {
    const bool skipped = std::any_of(skip.begin(), skip.end(), [&](std::string_view prefix) {
      return std::string_view(line.event).starts_with(prefix);
    });
    if (!skipped) events.push_back(line.event);
  }
  return events;
}

std::uint64_t IntroRun::RetraceBefore(std::string_view event) const {
  std::uint64_t retrace = 0;
  for (const TraceLine& line : trace) {
    // An event found before any retrace gives 0, the same value as a missing event, but only the
    // missing one fails the test.
    if (line.event == event) return retrace;
    if (line.event.starts_with("retrace ")) retrace = std::stoull(line.event.substr(8));
  }
  ADD_FAILURE() << "no trace line " << event;
  return 0;
}

std::size_t IntroRun::Count(std::string_view event) const {
  return static_cast<std::size_t>(std::count_if(
      trace.begin(), trace.end(), [&](const TraceLine& line) { return line.event == event; }));
}

IntroRun RunOnStandIn(const pc::Program& program, const RunSetup& setup) {
  IntroRun run;
  test_support::TraceCapture trace;
  {
    // The trace capture is declared outside this block, so its file outlives the machine that
    // writes to it.
    pc::VirtualClock clock;
    pc::Machine machine(clock);
    for (const auto& [when, name] : setup.keys) {
      const auto input = host_common::ParseKeyName(name);
      // A bad name marks the test as failed, yet the run goes on without that key.
      if (!input) ADD_FAILURE() << "unknown key " << name;
      if (input) machine.ScheduleInput(when, *input);
    }
    machine.SetTimeLimit(setup.time_limit);
    machine.SetTrace(trace.file());
    PictureKeeper keeper(setup.picture_frames, run);
    machine.AddObserver(&keeper);
    run.result = machine.Run(program);
    run.final_picture = machine.TakePicture();
    // Draining works on a copy, which leaves the machine's own buffer as the program left it.
    pc::KeyboardBuffer left = machine.keyboard();
    while (auto key = pc::KeyboardBufferTake(left)) run.keys_left.push_back(*key);
  }
  // This is the intro's global, not part of the machine, so it is copied here before another run
  // can change it.
  run.scroll_position = ScrollPosition;
  run.trace = trace.Lines();
  return run;
}

IntroRun RunIntroOnStandIn(const RunSetup& setup) {
  return RunOnStandIn(RunIntro, setup);
}

}  // namespace intro_test
