#include "linux_host/files/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace host {

AtomicFile::~AtomicFile() {
  if (temporary_) unlink(write_path_.c_str());
}

std::optional<std::string> AtomicFile::Create() {
  const std::filesystem::path path(path_);
  struct stat existing {};
  if (stat(path_.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) return "it is a folder";
    if (!S_ISREG(existing.st_mode)) {
      write_path_ = path_;
      return std::nullopt;
    }
  }
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  struct stat folder_status {};
  if (stat(folder.c_str(), &folder_status) != 0) {
    return "the folder \"" + folder.string() + "\" does not exist";
  }
  if (!S_ISDIR(folder_status.st_mode)) return "\"" + folder.string() + "\" is not a folder";
  // A hidden name that says it is unfinished.
  std::string name = (folder / ("." + path.filename().string() + ".partial-XXXXXX")).string();
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int file = mkstemp(buffer.data());
  if (file < 0) return std::strerror(errno);
  close(file);
  write_path_ = buffer.data();
  temporary_ = true;
  return std::nullopt;
}

std::optional<std::string> AtomicFile::Commit() {
  if (!temporary_) return std::nullopt;
  // mkstemp makes the file private; a finished recording gets the usual mode.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(write_path_.c_str(), 0666 & ~mask);
  if (std::rename(write_path_.c_str(), path_.c_str()) != 0) return std::strerror(errno);
  temporary_ = false;
  return std::nullopt;
}

}  // namespace host
