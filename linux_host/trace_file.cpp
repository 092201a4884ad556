/*
 * Opens and closes an optional trace file, turning a failure of either into a line on stderr and a
 * false result; without a path both succeed and do nothing.
 */
#include "linux_host/trace_file.h"

#include <cerrno>
#include <cstring>

namespace host {
namespace {

void PrintTraceError(const std::string& path) {
  std::fprintf(stderr, "intro: cannot write the trace file \"%s\": %s\n", path.c_str(),
               std::strerror(errno));
}

}  // namespace

bool OpenTraceFile(const std::optional<std::string>& path, TraceFile& file) {
  if (!path) return true;
  file.reset(std::fopen(path->c_str(), "w"));
  if (!file) {
    PrintTraceError(*path);
    return false;
  }
  return true;
}

bool CloseTraceFile(const std::optional<std::string>& path, TraceFile& file) {
  if (!file) return true;
  // ferror reports an earlier failed write, fclose a failed final flush. release() keeps the
  // deleter from closing the file twice.
  const bool failed = std::ferror(file.get()) != 0 || std::fclose(file.release()) != 0;
  if (failed) {
    PrintTraceError(*path);
    return false;
  }
  return true;
}

}  // namespace host
