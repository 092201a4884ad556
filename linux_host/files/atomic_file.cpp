#include "linux_host/files/atomic_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPartial = ".partial-XXXXXX";

// The file that `path` names: a symbolic link's target (which need not exist
// yet), else the path itself.
fs::path TargetOf(const std::string& path) {
  std::error_code error;
  if (!fs::is_symlink(path, error)) return path;
  const fs::path resolved = fs::weakly_canonical(path, error);
  if (!error && fs::exists(resolved, error)) return resolved;
  // A link to a file not made yet: that file, where the link points.
  const fs::path link(path);
  const fs::path pointed = fs::read_symlink(link, error);
  if (error) return path;
  return pointed.is_absolute() ? pointed : link.parent_path() / pointed;
}

// ".NAME.partial-XXXXXX" in `folder`, with NAME cut short where the whole
// would be longer than the folder's file names may be.
std::string TemporaryName(const fs::path& folder, const std::string& name) {
  long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
  if (longest <= 0) longest = NAME_MAX;
  const std::size_t room = static_cast<std::size_t>(longest) - 1 - kPartial.size();
  return (folder / ("." + name.substr(0, room) + std::string(kPartial))).string();
}

}  // namespace

AtomicFile::~AtomicFile() {
  if (temporary_) unlink(write_path_.c_str());
}

std::optional<std::string> AtomicFile::Create() {
  const fs::path target = TargetOf(path_);
  target_ = target.string();
  struct stat existing {};
  const bool exists = stat(target_.c_str(), &existing) == 0;
  if (exists) {
    if (S_ISDIR(existing.st_mode)) return "it is a folder";
    if (!S_ISREG(existing.st_mode)) {
      // A device or pipe (/dev/stdout, /dev/full) is written in place.
      write_path_ = path_;
      return std::nullopt;
    }
    mode_ = existing.st_mode & 07777;
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : ".";
  struct stat folder_status {};
  if (stat(folder.c_str(), &folder_status) != 0) {
    return "the folder \"" + folder.string() + "\" does not exist";
  }
  if (!S_ISDIR(folder_status.st_mode)) return "\"" + folder.string() + "\" is not a folder";
  std::string name = TemporaryName(folder, target.filename().string());
  const int file = mkstemp(name.data());
  if (file < 0) {
    const int error = errno;
    // A folder that takes no new file may still hold one the user can write:
    // that file is written in place, as --trace writes it.
    if (exists && access(target_.c_str(), W_OK) == 0) {
      write_path_ = target_;
      return std::nullopt;
    }
    return std::strerror(error);
  }
  close(file);
  write_path_ = name;
  temporary_ = true;
  return std::nullopt;
}

std::optional<std::string> AtomicFile::Commit() {
  if (!temporary_) return std::nullopt;
  // mkstemp makes the file private: it gets the mode of the file it replaces,
  // or the usual mode of a new one.
  mode_t mode = 0;
  if (mode_) {
    mode = *mode_;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  chmod(write_path_.c_str(), mode);
  if (std::rename(write_path_.c_str(), target_.c_str()) != 0) return std::strerror(errno);
  temporary_ = false;
  return std::nullopt;
}

}  // namespace host
