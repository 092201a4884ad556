// A file that appears only when it is complete: written under a temporary name
// in the same folder and renamed over the real one at the end, so that a run
// cut short leaves no file that looks whole. It keeps the mode of the file it
// replaces; a symbolic link is followed, and its target replaced. A device or
// pipe (/dev/stdout, /dev/full, also through a link) cannot be renamed over and
// is written in place, as is a file the user may write in a folder that takes
// no new one.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace host {

class AtomicFile {
 public:
  explicit AtomicFile(std::string path) : path_(std::move(path)) {}
  ~AtomicFile();  // removes the temporary file unless committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Makes the temporary file, which shows at once whether the folder can take
  // the file: the reason when it cannot (no such folder, a folder in its place,
  // no permission).
  [[nodiscard]] std::optional<std::string> Create();
  // The name to write to: the temporary file's, or the path's own for a device.
  const std::string& write_path() const { return write_path_; }
  const std::string& path() const { return path_; }
  // Puts the written file in its place.
  [[nodiscard]] std::optional<std::string> Commit();

 private:
  std::string path_;
  std::string target_;  // the file `path_` names, a link followed
  std::string write_path_;
  std::optional<mode_t> mode_;  // that of the file replaced
  bool temporary_ = false;
};

}  // namespace host
