/*
 * Opens and closes an optional trace, turning a failure into one line on stderr. No path, or no
 * open file, counts as success, so callers need not ask whether a trace was wanted.
 */
#include "linux_host/files/trace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "linux_host/messages/program_name.h"

namespace host {
namespace {

void PrintTraceError(const std::string& path, int error) {
  const char* reason = error == ECANCELED
                           ? "the run was stopped while no one read it; it is left cut short"
                           : std::strerror(error);
  std::fprintf(stderr, "%s: cannot write the trace file \"%s\": %s\n", ProgramName(), path.c_str(),
               reason);
}

}  // namespace

bool OpenTraceFile(const std::optional<std::string>& path, TraceFile& file, const GiveUp& give_up) {
  if (!path) return true;
  file = OutputFile::Create(*path, give_up);
  if (!file) {
    // errno is still the one Create left; EINTR marks the wait that was given up.
    if (errno != EINTR) PrintTraceError(*path, errno);
    return false;
  }
  return true;
}

bool CloseTraceFile(const std::optional<std::string>& path, TraceFile& file) {
  if (!file) return true;
  const int error = file->Close();
  // Only after Close has returned the error; a second call then finds no file and succeeds.
  file.reset();
  if (error != 0) {
    PrintTraceError(*path, error);
    return false;
  }
  return true;
}

}  // namespace host
