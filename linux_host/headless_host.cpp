// --headless: the intro on a virtual clock, as fast as it runs, with scheduled keys.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "linux_host/frame_writer.h"
#include "linux_host/host_run.h"
#include "linux_host/hosts.h"
#include "linux_host/time_text.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/retrace.h"

namespace host {
namespace {

// The status of a run stopped by --time-limit, as timeout(1) has it.
constexpr int kTimeLimitStatus = 124;
// A host failure of its own: a trace or frame file that could not be written.
constexpr int kHostFailureStatus = 1;

pc::Dots ArrivalTime(const pc::When& when) {
  return when.kind == pc::When::Kind::kTime ? when.time : pc::RetraceStartTime(when.frame);
}

}  // namespace

int RunHeadless(const HostOptions& options, const pc::Program& program) {
  HostRun run(options);
  if (!run.OpenTrace()) return kHostFailureStatus;
  std::optional<FrameWriter> frame_writer;
  if (options.frames_dir) {
    std::error_code error;
    std::filesystem::create_directories(*options.frames_dir, error);
    if (error) {
      std::fprintf(stderr, "intro: cannot create the frames folder \"%s\": %s\n",
                   options.frames_dir->c_str(), error.message().c_str());
      return kHostFailureStatus;
    }
    frame_writer.emplace(*options.frames_dir);
  }

  pc::VirtualClock clock;
  pc::Machine& machine = run.MakeMachine(clock);
  machine.SetTimeLimit(options.time_limit);
  if (frame_writer) machine.AddObserver(&*frame_writer);

  const pc::RunResult result = machine.Run(program);

  int status = result.status;
  if (result.end == pc::RunResult::End::kTimeLimit) {
    const bool key_came = std::any_of(
        options.keys.begin(), options.keys.end(),
        [&](const ScheduledInput& key) { return ArrivalTime(key.when) < options.time_limit; });
    std::fprintf(stderr, "intro: stopped at the time limit of %s of virtual time; %s\n",
                 FormatDuration(options.time_limit).c_str(),
                 key_came ? "the intro had not ended yet"
                          : "the intro ends only on a key, and none came before it");
    status = kTimeLimitStatus;
  }
  if (frame_writer && frame_writer->error()) {
    std::fprintf(stderr, "intro: --frames: %s; no frames were written after it\n",
                 frame_writer->error()->c_str());
    status = kHostFailureStatus;
  }
  if (!run.CloseTrace()) status = kHostFailureStatus;
  return status;
}

}  // namespace host
