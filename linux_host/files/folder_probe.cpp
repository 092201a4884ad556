/*
 * Finds out whether a folder takes new files by letting mkstemp make one under a unique name, then
 * deletes it.
 */
#include "linux_host/files/folder_probe.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {

std::optional<std::string> ProbeFolder(const std::filesystem::path& folder) {
  std::string name = (folder / ".probe-XXXXXX").string();
  const int file = mkstemp(name.data());
  if (file < 0) return std::strerror(errno);
  close(file);
  unlink(name.c_str());
  return std::nullopt;
}

}  // namespace host
