// --headless: the intro on a virtual clock, as fast as it runs, with scheduled keys.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "host_common/exit_status.h"
#include "host_common/time_text.h"
#include "linux_host/files/frame_writer.h"
#include "linux_host/host_run.h"
#include "linux_host/hosts.h"
#include "linux_host/messages/program_name.h"
#include "linux_host/progress_line.h"
#include "linux_host/run_signals.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/retrace.h"

namespace host {
namespace {

using host_common::kFailureStatus;
using host_common::kTimeLimitStatus;

// When a key arrives; a frame too far off for the clock never does.
std::optional<pc::Dots> ArrivalTime(const pc::When& when) {
  if (when.kind == pc::When::Kind::kTime) return when.time;
  if (when.frame > pc::kLastCountableFrame) return std::nullopt;
  return pc::RetraceStartTime(when.frame);
}

// The frames folder, made when missing and emptied of an earlier run's frames.
bool PrepareFramesFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) {
    std::fprintf(stderr, "%s: cannot create the frames folder \"%s\": %s\n", ProgramName(),
                 path.c_str(), error.message().c_str());
    return false;
  }
  if (const std::optional<std::string> problem = RemoveEarlierFrames(path)) {
    std::fprintf(stderr, "%s: --frames: %s\n", ProgramName(), problem->c_str());
    return false;
  }
  return true;
}

// Where the run is expected to end: at --until, else at the last key (the
// closing fade after it is short), and never after the time limit.
pc::Dots PlannedEnd(const HostOptions& options) {
  pc::Dots end = 0;
  if (options.until) {
    end = ArrivalTime(*options.until).value_or(options.time_limit);
  } else {
    for (const ScheduledInput& key : options.keys) {
      end = std::max(end, ArrivalTime(key.when).value_or(options.time_limit));
    }
  }
  return std::min(end, options.time_limit);
}

}  // namespace

int RunHeadless(const HostOptions& options, const pc::Program& program) {
  // Before anything is written, so that a signal never cuts a file short.
  RunSignals run_signals;
  HostRun run(options);
  if (!run.OpenTrace()) return kFailureStatus;
  std::optional<FrameWriter> frame_writer;
  if (options.frames_dir) {
    if (!PrepareFramesFolder(*options.frames_dir)) return kFailureStatus;
    frame_writer.emplace(*options.frames_dir);
  }

  if (!run.OpenRecordings()) return kFailureStatus;

  // --until ends the run as planned, where the time limit stops one that overran.
  const std::optional<pc::Dots> until = options.until ? ArrivalTime(*options.until) : std::nullopt;
  const bool until_first = until && *until <= options.time_limit;
  pc::VirtualClock clock;
  pc::Machine& machine = run.MakeMachine(clock);
  machine.SetTimeLimit(until_first ? *until : options.time_limit);
  if (frame_writer) machine.AddObserver(&*frame_writer);
  const std::unique_ptr<ProgressLine> progress =
      options.quiet ? nullptr : TerminalProgressLine(PlannedEnd(options));
  if (progress) machine.AddObserver(progress.get());

  run_signals.Watch([&machine](int signal) { EndRunOnSignal(machine, signal); });
  const pc::RunResult result = machine.Run(program);
  run_signals.Stop();

  int status = result.status;
  if (result.end == pc::RunResult::End::kTimeLimit && !until_first) {
    const bool key_came =
        std::any_of(options.keys.begin(), options.keys.end(), [&](const ScheduledInput& key) {
          const std::optional<pc::Dots> arrival = ArrivalTime(key.when);
          return arrival && *arrival < options.time_limit;
        });
    std::fprintf(stderr, "%s: stopped at the time limit of %s of virtual time; %s\n", ProgramName(),
                 host_common::FormatDuration(options.time_limit).c_str(),
                 key_came ? "the intro had not ended yet"
                          : "the intro ends only on a key, and none came before it");
    status = kTimeLimitStatus;
  }
  ReportStop(result);
  if (frame_writer && frame_writer->error()) {
    std::fprintf(stderr, "%s: --frames: %s; no frames were written after it\n", ProgramName(),
                 frame_writer->error()->c_str());
    status = kFailureStatus;
  }
  if (!run.ReportRecordings()) status = kFailureStatus;
  if (!run.CloseTrace()) status = kFailureStatus;
  return status;
}

}  // namespace host
