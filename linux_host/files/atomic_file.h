// A file that appears only when it is complete: written under a temporary name
// in the same folder and renamed over the real one at the end, so that a run
// cut short leaves no file that looks whole. It keeps the mode and owner of
// the file it replaces; a symbolic link is followed, and its target replaced.
//
// A file that cannot be renamed over (a device or pipe such as /dev/stdout,
// also through a link) or that sits in a folder that takes no new file is
// written in place, but only at the end: until then it is held in a temporary
// file in the temporary folder ($TMPDIR, else /tmp), so that a run that fails
// or makes nothing never opens it. /dev/null is written as it is. A regular file is copied over
// only after the room for it is taken, so that a full disk or a file-size limit leaves it as it
// was; a failure while it is written (an I/O error) cannot be undone.
#pragma once

#include <sys/stat.h>

#include <atomic>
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
  // The name to write to: the temporary file's.
  const std::string& write_path() const { return write_path_; }
  const std::string& path() const { return path_; }
  // Whether the file is written in place at the end, rather than renamed.
  bool in_place() const { return in_place_; }
  // Puts the written file in its place. `stop`, once true, ends the wait for
  // a FIFO's reader and the writing into a device or pipe, also one whose
  // reader has stopped reading.
  [[nodiscard]] std::optional<std::string> Commit(const std::atomic<bool>* stop = nullptr);
  // Whether a failed Commit left the file in place written in part.
  bool cut_short() const { return cut_short_; }

 private:
  std::optional<std::string> CreateHeld();
  std::optional<std::string> CopyInPlace(const std::atomic<bool>* stop);

  std::string path_;
  std::string target_;  // the file `path_` names, a link followed
  std::string write_path_;
  std::optional<struct stat> replaced_;  // the file replaced, when there is one
  bool temporary_ = false;
  bool in_place_ = false;
  bool cut_short_ = false;
};

}  // namespace host
