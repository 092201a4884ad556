// What both hosts do around one run: the --trace file and the --record files
// opened before anything else, a machine on the host's clock with the command
// line's keys, that trace and those recordings, and after the run the trace
// closed and the recordings finished, with any loss reported.
#pragma once

#include <atomic>
#include <memory>

#include "linux_host/files/trace_file.h"
#include "linux_host/options.h"
#include "linux_host/recording/recorder.h"
#include "pc/clock.h"
#include "pc/machine.h"

namespace host {

class HostRun {
 public:
  explicit HostRun(const HostOptions& options) : options_(options) {}

  // Opens the --trace file, if one is named; false, with the error line
  // printed, when it cannot be opened.
  // A signal while it waits for the reader of a FIFO ends the wait, and says so.
  bool OpenTrace();
  // The status of a run refused by OpenTrace or OpenRecordings: 1, or that of
  // the signal that ended the wait.
  int RefusedStatus() const;
  // Opens the --record files and starts their encoders; false, with the error
  // line printed, when one cannot be written.
  bool OpenRecordings();
  // The recordings, for a caller that hands them the pictures itself (the
  // window's recording thread); the machine then does not. Before MakeMachine;
  // nullptr when there are none.
  Recorder* HandOverRecordings() {
    recordings_handed_over_ = true;
    return recorder_.get();
  }
  // The machine on `clock`, with the scheduled keys, the trace and the recordings.
  pc::Machine& MakeMachine(pc::Clock& clock);
  // What a signal does, on the signal watcher's thread: as EndRunOnSignal; and
  // SIGTERM or SIGHUP after the run, while its recordings' ends are written,
  // drops them and stops the run after all. SIGTERM and SIGHUP also end the
  // writing into a trace that no one reads.
  void OnSignal(int signal);
  // How the run ended: `result`, or stopped by a signal that came after it.
  pc::RunResult Ended(const pc::RunResult& result) const;
  // After the run: false, with a line printed for each, when a recording failed.
  bool ReportRecordings() const;
  // Closes the trace; false, with the error line printed, when anything
  // written to it was lost.
  bool CloseTrace();

 private:
  const HostOptions& options_;
  TraceFile trace_;
  std::unique_ptr<Recorder> recorder_;
  bool recordings_handed_over_ = false;
  std::unique_ptr<pc::Machine> machine_;
  std::atomic<int> late_stop_status_ = 0;
  int refused_by_signal_ = 0;
};

}  // namespace host
