// --headless: the intro on a virtual clock, as fast as it runs, with scheduled keys.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include "host_common/exit_status.h"
#include "host_common/time_text.h"
#include "linux_host/files/folder_probe.h"
#include "linux_host/files/frame_writer.h"
#include "linux_host/host_run.h"
#include "linux_host/hosts.h"
#include "linux_host/messages/program_name.h"
#include "linux_host/progress_line.h"
#include "linux_host/run_checks.h"
#include "linux_host/run_signals.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/retrace.h"

namespace host {
namespace {

using host_common::kFailureStatus;
using host_common::kTimeLimitStatus;

// The frames folder, made when missing, and found to take the frames up to
// `last` before the run; `made`, the folder when this made it.
bool PrepareFramesFolder(const std::string& path, std::uint64_t last,
                         std::optional<std::string>& made) {
  std::error_code error;
  if (std::filesystem::create_directories(path, error)) made = path;
  if (error) {
    std::fprintf(stderr, "%s: cannot create the frames folder \"%s\": %s\n", ProgramName(),
                 path.c_str(), error.message().c_str());
    return false;
  }
  if (const std::optional<std::string> problem = ProbeFolder(path)) {
    std::fprintf(stderr, "%s: cannot write into the frames folder \"%s\": %s\n", ProgramName(),
                 path.c_str(), problem->c_str());
    return false;
  }
  if (const std::optional<std::string> problem = FindAFramesPlaceTaken(path, last)) {
    std::fprintf(stderr, "%s: --frames: %s\n", ProgramName(), problem->c_str());
    return false;
  }
  return true;
}

}  // namespace

int RunHeadless(const HostOptions& options, const pc::Program& program) {
  // Before anything is written, so that a signal never cuts a file short.
  RunSignals run_signals;
  HostRun run(options);
  // The recordings first, held in temporary files, then the frames folder, and
  // the trace last, which is written in place: a run refused on the way
  // leaves every file as it was.
  if (!run.OpenRecordings()) return kFailureStatus;
  const std::uint64_t last_frame = LastFrameBy(options.time_limit);
  std::optional<std::string> made_frames_folder;
  if (options.frames_dir &&
      !PrepareFramesFolder(*options.frames_dir, last_frame, made_frames_folder)) {
    return kFailureStatus;
  }
  if (!run.OpenTrace()) {
    std::error_code error;
    if (made_frames_folder) std::filesystem::remove(*made_frames_folder, error);
    return run.RefusedStatus();
  }
  std::optional<FrameWriter> frame_writer;
  if (options.frames_dir) {
    if (const std::optional<std::string> problem =
            RemoveEarlierFrames(*options.frames_dir, last_frame)) {
      std::fprintf(stderr, "%s: --frames: %s\n", ProgramName(), problem->c_str());
      return kFailureStatus;
    }
    frame_writer.emplace(*options.frames_dir);
  }

  // --until ends the run as planned, where the time limit stops one that
  // overran; the command line's checks put --until within the limit.
  pc::VirtualClock clock;
  pc::Machine& machine = run.MakeMachine(clock);
  machine.SetTimeLimit(options.time_limit);
  if (options.until) machine.SetPlannedEnd(*ArrivalTime(*options.until));
  if (frame_writer) machine.AddObserver(&*frame_writer);
  const std::unique_ptr<ProgressLine> progress =
      options.quiet ? nullptr : TerminalProgressLine(PlannedEnd(options));
  if (progress) machine.AddObserver(progress.get());

  run_signals.Watch([&run](int signal) { run.OnSignal(signal); });
  const pc::RunResult result = run.Ended(machine.Run(program));
  run_signals.Stop();

  int status = result.status;
  if (result.end == pc::RunResult::End::kTimeLimit) {
    // Every key came before the limit, as the command line's checks made sure.
    std::fprintf(stderr,
                 "%s: stopped at the time limit of %s of virtual time; the intro had not ended "
                 "yet\n",
                 ProgramName(), host_common::FormatDuration(options.time_limit).c_str());
    status = kTimeLimitStatus;
  }
  ReportStop(result);
  if (frame_writer && frame_writer->error()) {
    std::fprintf(stderr, "%s: --frames: %s; no frames were written after it\n", ProgramName(),
                 frame_writer->error()->c_str());
    status = kFailureStatus;
  }
  // A run stopped by a signal keeps its status; a recording or trace cut short
  // says so.
  if (!run.ReportRecordings() && result.end != pc::RunResult::End::kStopped) {
    status = kFailureStatus;
  }
  if (!run.CloseTrace() && result.end != pc::RunResult::End::kStopped) status = kFailureStatus;
  return status;
}

}  // namespace host
