#include "tests/intro_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "intro/run_intro.h"
#include "intro/scroller.h"
#include "pc/keyboard_buffer.h"

namespace intro_test {
namespace {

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

std::vector<TraceLine> ParseTrace(const std::string& text) {
  std::vector<TraceLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const auto space = line.find(' ');
    lines.push_back({std::stoull(line.substr(0, space)), line.substr(space + 1)});
  }
  return lines;
}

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

pc::When AtFrame(std::uint64_t frame) {
  return {pc::When::Kind::kFrame, 0, frame};
}
pc::When AtMilliseconds(std::uint64_t ms) {
  return {pc::When::Kind::kTime, ms * pc::kDotsPerMillisecond, 0};
}

IntroRun RunOnStandIn(void (*program)(), const RunSetup& setup) {
  IntroRun run;
  char* trace_text = nullptr;
  std::size_t trace_size = 0;
  std::FILE* trace = open_memstream(&trace_text, &trace_size);
  {
    pc::VirtualClock clock;
    pc::Machine machine(clock);
    for (const auto& [when, name] : setup.keys) {
      const auto input = pc::ParseKeyName(name);
      if (!input) ADD_FAILURE() << "unknown key " << name;
      if (input) machine.ScheduleInput(when, *input);
    }
    machine.SetTimeLimit(setup.time_limit);
    machine.SetTrace(trace);
    PictureKeeper keeper(setup.picture_frames, run);
    machine.AddObserver(&keeper);
    run.result = machine.Run(program);
    run.final_picture = machine.TakePicture();
    pc::KeyboardBuffer left = machine.keyboard();
    while (auto key = pc::KeyboardBufferTake(left)) run.keys_left.push_back(*key);
  }
  run.scroll_position = ScrollPosition;
  std::fclose(trace);
  run.trace = ParseTrace(std::string(trace_text, trace_size));
  std::free(trace_text);
  return run;
}

IntroRun RunIntroOnStandIn(const RunSetup& setup) {
  return RunOnStandIn(RunIntro, setup);
}

}  // namespace intro_test
