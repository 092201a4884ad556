/*
 * Holds the trace, the recordings and the machine of one run from opening to the last report.
 * Whatever is to be attached must be open before MakeMachine, and OnSignal needs the machine to
 * exist. A signal that comes late leaves its status in an atomic, which Ended reads once the run
 * is over.
 */
#include "linux_host/host_run.h"

#include <csignal>
#include <cstdio>

#include "host_common/exit_status.h"
#include "linux_host/run_signals.h"

namespace host {

bool HostRun::OpenTrace() {
  const bool opened = OpenTraceFile(options_.trace_file, trace_, [this] {
    const std::optional<int> signal = TakeRunSignal(std::chrono::milliseconds(20));
    // Kept for RefusedStatus, which turns it into the exit status.
    if (signal) refused_by_signal_ = *signal;
    return signal.has_value();
  });
  if (refused_by_signal_ != 0) {
    ReportStop({.end = pc::RunResult::End::kStopped, .status = SignalStatus(refused_by_signal_)});
  }
  return opened;
}

int HostRun::RefusedStatus() const {
  return refused_by_signal_ != 0 ? SignalStatus(refused_by_signal_) : host_common::kFailureStatus;
}

bool HostRun::OpenRecordings() {
  if (options_.records.empty()) return true;
  // Without a start time the recordings begin at retrace 1.
  const std::uint64_t first_retrace =
      options_.record_from ? pc::RetraceAtOrAfter(*options_.record_from) : 1;
  OpenedRecordings opened = host::OpenRecordings(
      options_.records,
      RecordingSettings{
          .width = options_.record_width, .height = options_.record_height, .shot = options_.shot},
      first_retrace);
  if (opened.error) {
    std::fprintf(stderr, "%s\n", opened.error->c_str());
    return false;
  }
  recorder_ = std::move(opened.recorder);
  return true;
}

pc::Machine& HostRun::MakeMachine(pc::Clock& clock) {
  machine_ = std::make_unique<pc::Machine>(clock);
  for (const ScheduledInput& key : options_.keys) machine_->ScheduleInput(key.when, key.input);
  // The machine gets a bare stream pointer, so CloseTrace must wait until the run is over.
  machine_->SetTrace(trace_ ? trace_->stream() : nullptr);
  if (recorder_ && !recordings_handed_over_) machine_->AddObserver(recorder_.get());
  return *machine_;
}

void HostRun::OnSignal(int signal) {
  if (signal != SIGINT && trace_) trace_->StopWaiting();
  // Ctrl+C is the break key while the run goes on, and after it ends a stop.
  if (recorder_ && (signal != SIGINT || recorder_->Ending()) && recorder_->Cancel()) {
    late_stop_status_ = SignalStatus(signal);
  }
  EndRunOnSignal(*machine_, signal);
}

pc::RunResult HostRun::Ended(const pc::RunResult& result) const {
  // A run already stopped keeps its own status, even if a late one was set.
  if (result.end == pc::RunResult::End::kStopped || late_stop_status_ == 0) return result;
  return pc::RunResult{.end = pc::RunResult::End::kStopped, .status = late_stop_status_};
}

bool HostRun::ReportRecordings() const {
  if (!recorder_) return true;
  const std::vector<std::string> errors = recorder_->Errors();
  for (const std::string& line : errors) std::fprintf(stderr, "%s\n", line.c_str());
  return errors.empty();
}

bool HostRun::CloseTrace() {
  return CloseTraceFile(options_.trace_file, trace_);
}

}  // namespace host
