// The --trace file of both hosts: opened before the run, closed after it, with
// either failure reported on stderr.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "linux_host/files/output_file.h"

namespace host {

using TraceFile = std::unique_ptr<OutputFile>;

// Opens path for writing into file, when a path is given. On failure prints
// the error line and returns false; when `give_up` ended the wait for a FIFO's
// reader, it prints nothing.
bool OpenTraceFile(const std::optional<std::string>& path, TraceFile& file, const GiveUp& give_up);

// Closes an open file. When anything written to it was lost, prints the error
// line, with the reason of the first failure, and returns false.
bool CloseTraceFile(const std::optional<std::string>& path, TraceFile& file);

}  // namespace host
