#include "linux_host/files/atomic_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "linux_host/files/open_for_writing.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPartial = ".partial-XXXXXX";

constexpr std::size_t kCopyPiece = 64 * 1024;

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

bool IsNullDevice(const struct stat& status) {
  struct stat null_status {};
  return S_ISCHR(status.st_mode) && stat("/dev/null", &null_status) == 0 &&
         status.st_rdev == null_status.st_rdev;
}

fs::path TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// Writes all of `size` bytes; the errno of a failure, or 0.
int WriteAll(int descriptor, const char* data, std::size_t size, std::size_t& written) {
  while (size > 0) {
    const ssize_t count = write(descriptor, data, size);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return count < 0 ? errno : ENOSPC;
    data += count;
    size -= static_cast<std::size_t>(count);
    written += static_cast<std::size_t>(count);
  }
  return 0;
}

// Takes the room for `size` bytes in the regular file `descriptor` before it
// is written over, its contents and size kept: the errno when there is none.
int TakeRoom(int descriptor, off_t size) {
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      static_cast<rlim_t>(size) > limit.rlim_cur) {
    return EFBIG;
  }
  if (size == 0 || fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, size) == 0) return 0;
  // A file system that cannot take room ahead is written over as it is.
  return errno == EOPNOTSUPP ? 0 : errno;
}

}  // namespace

AtomicFile::~AtomicFile() {
  if (temporary_) unlink(write_path_.c_str());
}

std::optional<std::string> AtomicFile::Create() {
  struct stat named {};
  const bool named_exists = stat(path_.c_str(), &named) == 0;
  if (named_exists && IsNullDevice(named)) {
    // Nothing there to keep, and nothing to hold on the way.
    write_path_ = path_;
    return std::nullopt;
  }
  if (named_exists && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode)) {
    // A device, pipe or socket (/dev/stdout, /dev/full, /proc/self/fd/1) is
    // written in place, by the name given: a link to a socket or pipe names no
    // file that could be found again.
    target_ = path_;
    return CreateHeld();
  }
  const fs::path target = TargetOf(path_);
  target_ = target.string();
  struct stat existing {};
  const bool exists = stat(target_.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return std::strerror(errno);  // a loop of links, say
  if (exists) {
    if (S_ISDIR(existing.st_mode)) return "it is a folder";
    replaced_ = existing;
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
    if (exists && access(target_.c_str(), W_OK) == 0) return CreateHeld();
    return std::strerror(error);
  }
  close(file);
  write_path_ = name;
  temporary_ = true;
  return std::nullopt;
}

std::optional<std::string> AtomicFile::CreateHeld() {
  const fs::path folder = TemporaryFolder();
  std::string name = TemporaryName(folder, fs::path(target_).filename().string());
  const int file = mkstemp(name.data());
  if (file < 0) {
    return "it is written in place at the end, and cannot be held until then in \"" +
           folder.string() + "\": " + std::strerror(errno);
  }
  close(file);
  write_path_ = name;
  temporary_ = true;
  in_place_ = true;
  return std::nullopt;
}

std::optional<std::string> AtomicFile::Commit(const std::atomic<bool>* stop) {
  if (!temporary_) return std::nullopt;
  if (in_place_) {
    std::optional<std::string> error = CopyInPlace(stop);
    if (!error) {
      unlink(write_path_.c_str());
      temporary_ = false;
    }
    return error;
  }
  // mkstemp makes the file private: it gets the mode and owner of the file it
  // replaces, or the usual mode of a new one. An owner that cannot be given
  // (the user is not root) stays the user's.
  mode_t mode = 0;
  if (replaced_) {
    mode = replaced_->st_mode & 07777;
    const bool owner_given = chown(write_path_.c_str(), replaced_->st_uid, replaced_->st_gid) == 0;
    if (!owner_given &&
        chown(write_path_.c_str(), static_cast<uid_t>(-1), replaced_->st_gid) != 0) {
      errno = 0;  // neither given: the user's, as a new file would be
    }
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

std::optional<std::string> AtomicFile::CopyInPlace(const std::atomic<bool>* stop) {
  const int source = open(write_path_.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat held {};
  if (source < 0 || fstat(source, &held) != 0) {
    const int error = errno;
    if (source >= 0) close(source);
    return std::strerror(error);
  }
  const GiveUp give_up = [stop] {
    usleep(20'000);
    return stop != nullptr && stop->load();
  };
  const int target = OpenForWriting(target_, 0, give_up);
  if (target < 0) {
    const int error = errno;
    close(source);
    if (error == EINTR) return "the run was stopped while no one read the FIFO";
    return std::strerror(error);
  }
  struct stat status {};
  fstat(target, &status);
  const bool regular = S_ISREG(status.st_mode);
  int error = regular ? TakeRoom(target, held.st_size) : 0;
  std::size_t written = 0;
  bool stopped = false;
  // A regular file is always written whole; anything else in pieces that
  // never block, so that a signal stops the writing even when no one reads.
  char piece[kCopyPiece];
  const std::size_t piece_size = regular ? sizeof piece : PIPE_BUF;
  while (error == 0) {
    const ssize_t count = read(source, piece, piece_size);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) error = errno;
    if (count <= 0) break;
    if (!regular && !WaitUntilWritable(target, stop)) {
      stopped = true;
      break;
    }
    error = WriteAll(target, piece, static_cast<std::size_t>(count), written);
  }
  if (error == 0 && !stopped && regular && ftruncate(target, held.st_size) != 0) error = errno;
  if (close(target) != 0 && error == 0 && !stopped) error = errno;
  close(source);
  if (error == 0 && !stopped) return std::nullopt;
  cut_short_ = written > 0;
  std::string reason = stopped ? "the run was stopped while it was written" : std::strerror(error);
  if (cut_short_) reason += "; it is left cut short, as it was written in place";
  return reason;
}

}  // namespace host
