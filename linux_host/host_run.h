// What both hosts do around one run: the --trace file opened before anything
// else, a machine on the host's clock with the command line's keys and that
// trace, and the trace closed after the run with any loss reported.
#pragma once

#include <memory>

#include "linux_host/options.h"
#include "linux_host/trace_file.h"
#include "pc/clock.h"
#include "pc/machine.h"

namespace host {

class HostRun {
 public:
  explicit HostRun(const HostOptions& options) : options_(options) {}

  // Opens the --trace file, if one is named; false, with the error line
  // printed, when it cannot be opened.
  bool OpenTrace();
  // The machine on `clock`, with the scheduled keys and the trace.
  pc::Machine& MakeMachine(pc::Clock& clock);
  // Closes the trace; false, with the error line printed, when anything
  // written to it was lost.
  bool CloseTrace();

 private:
  const HostOptions& options_;
  TraceFile trace_;
  std::unique_ptr<pc::Machine> machine_;
};

}  // namespace host
