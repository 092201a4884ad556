// Whether a folder takes new files, found out before a run by making one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace host {

// Creates a hidden file in `folder` and removes it again: the system's reason
// when it cannot be created (no permission, a read-only file system).
std::optional<std::string> ProbeFolder(const std::filesystem::path& folder);

}  // namespace host
