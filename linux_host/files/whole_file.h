// Writing a file's bytes, given in pieces, with as few system calls as the
// kernel allows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace host {

struct FileWriteError {
  bool created = false;  // whether the file was opened before it failed
  std::string reason;    // the system's words
};

// Creates or truncates `path` and writes `pieces` one after the other. A file
// that failed part way is left as it is, for the caller to remove or not.
std::optional<FileWriteError> WriteWholeFile(
    const std::string& path, const std::vector<std::span<const std::uint8_t>>& pieces);

}  // namespace host
