/*
 * Reduces each output's path to an Identity, then searches those for conflicts before anything is
 * written. FindClash first compares the outputs with each other, then checks whether a plain file
 * lies in a frames folder under a frame's name; the earliest conflict found becomes the message.
 * CannotSeek works apart from this, from the file type that stat reports.
 */
#include "linux_host/files/output_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "linux_host/files/frame_writer.h"
#include "linux_host/messages/program_name.h"
#include "linux_host/messages/quoted.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// device and inode mean something only while exists is true; normal is filled in either way.
struct Identity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  bool null_device = false;
  fs::path normal;  // absolute, links resolved as far as the path exists, no trailing slash
};

Identity IdentityOf(const std::string& path) {
  Identity identity;
  struct stat status {};
  if (stat(path.c_str(), &status) == 0) {
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    struct stat null_status {};
    // Compares the device a node stands for, not its path, so another node or a link for the null
    // device counts too.
    identity.null_device = S_ISCHR(status.st_mode) && stat("/dev/null", &null_status) == 0 &&
                           status.st_rdev == null_status.st_rdev;
  }
  std::error_code error;
  identity.normal = fs::weakly_canonical(fs::absolute(path, error), error);
  // When links cannot be resolved, for example in a loop of them, the path is only tidied as text.
  if (error) identity.normal = fs::absolute(path, error).lexically_normal();
  // "frames/" names the folder "frames", whether it exists yet or not.
  if (identity.normal.filename().empty() && identity.normal.has_relative_path()) {
    // "/tmp/out/" has an empty last part, and its parent is "/tmp/out"; the root "/" has no
    // relative path and stays as it is.
    identity.normal = identity.normal.parent_path();
  }
  return identity;
}

bool SameFile(const Identity& a, const Identity& b) {
  // Hard links to one file match here although their paths differ.
  if (a.exists && b.exists) return a.device == b.device && a.inode == b.inode;
  return a.normal == b.normal;
}

// "--record "a.gif"".
std::string Named(const NamedOutput& output) {
  return output.option + " " + Quoted(output.path);
}

}  // namespace

std::optional<std::string> FindClash(const std::vector<NamedOutput>& outputs) {
  std::vector<Identity> identities;
  for (const NamedOutput& output : outputs) identities.push_back(IdentityOf(output.path));
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    // With j below i each pair is compared once, and the message names the earlier option first.
    for (std::size_t j = 0; j < i; ++j) {
      if (identities[i].null_device && identities[j].null_device) continue;
      if (SameFile(identities[i], identities[j])) {
        return std::string(ProgramName()) + ": " + Named(outputs[j]) + " and " + Named(outputs[i]) +
               " name the same file; give each its own";
      }
    }
  }
  for (std::size_t f = 0; f < outputs.size(); ++f) {
    if (!outputs[f].folder) continue;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      if (outputs[i].folder) continue;
      // Links are already resolved here, so a link from elsewhere to a frame's file is caught as
      // well.
      const fs::path& file = identities[i].normal;
      if (!IsFrameFileName(file.filename().string())) continue;
      if (SameFile(IdentityOf(file.parent_path().string()), identities[f])) {
        return std::string(ProgramName()) + ": " + Named(outputs[i]) + " is a frame's file of " +
               Named(outputs[f]) + ", which the frames would replace; give it another name";
      }
    }
  }
  return std::nullopt;
}

bool CannotSeek(const std::string& path) {
  struct stat status {};
  // A path that stat cannot reach counts as seekable.
  if (stat(path.c_str(), &status) != 0) return false;
  if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return true;
  if (!S_ISCHR(status.st_mode)) return false;
  // A terminal the program already has: no device is opened to find out, as
  // opening some (a watchdog) does something.
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat terminal {};
    if (isatty(descriptor) != 0 && fstat(descriptor, &terminal) == 0 &&
        terminal.st_rdev == status.st_rdev) {
      return true;
    }
  }
  return false;
}

}  // namespace host
