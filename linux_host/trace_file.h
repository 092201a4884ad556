// The --trace file of both hosts: opened before the run, closed after it, with
// either failure reported on stderr.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace host {

struct TraceFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

using TraceFile = std::unique_ptr<std::FILE, TraceFileCloser>;

// Opens path for writing into file, when a path is given. On failure prints
// the error line and returns false.
bool OpenTraceFile(const std::optional<std::string>& path, TraceFile& file);

// Closes an open file. pc::When anything written to it was lost, prints the error
// line and returns false.
bool CloseTraceFile(const std::optional<std::string>& path, TraceFile& file);

}  // namespace host
