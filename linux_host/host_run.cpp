#include "linux_host/host_run.h"

namespace host {

bool HostRun::OpenTrace() {
  return OpenTraceFile(options_.trace_file, trace_);
}

pc::Machine& HostRun::MakeMachine(pc::Clock& clock) {
  machine_ = std::make_unique<pc::Machine>(clock);
  for (const ScheduledInput& key : options_.keys) machine_->ScheduleInput(key.when, key.input);
  machine_->SetTrace(trace_ ? trace_->stream() : nullptr);
  return *machine_;
}

bool HostRun::CloseTrace() {
  return CloseTraceFile(options_.trace_file, trace_);
}

}  // namespace host
