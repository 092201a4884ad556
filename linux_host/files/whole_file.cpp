/*
 * Gathers the pieces into one list and hands it to writev until all of it is written, resuming
 * after short writes.
 */
#include "linux_host/files/whole_file.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace host {

std::optional<FileWriteError> WriteWholeFile(
    const std::string& path, const std::vector<std::span<const std::uint8_t>>& pieces) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) return FileWriteError{false, std::strerror(errno)};
  std::vector<iovec> left;
  for (const std::span<const std::uint8_t> piece : pieces) {
    // Empty pieces are left out, since a call with nothing but those would write 0 bytes and be
    // taken for a failure. The cast is needed because iovec has no const form; writev only reads.
    if (!piece.empty()) left.push_back({const_cast<std::uint8_t*>(piece.data()), piece.size()});
  }
  std::size_t first = 0;
  int failure = 0;
  while (first < left.size()) {
    const int count = static_cast<int>(std::min<std::size_t>(left.size() - first, IOV_MAX));
    ssize_t written = writev(file, &left[first], count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A result of 0 sets no errno, so a full disk is given as the reason.
      failure = written < 0 ? errno : ENOSPC;
      break;
    }
    // Steps over what was written, which may end inside a piece.
    while (first < left.size() && static_cast<std::size_t>(written) >= left[first].iov_len) {
      written -= static_cast<ssize_t>(left[first].iov_len);
      ++first;
    }
    // With pieces of 100 and 50 bytes and 120 written, the first is passed over and the second
    // goes on at byte 20 with 30 left.
    if (written > 0) {
      left[first].iov_base = static_cast<std::uint8_t*>(left[first].iov_base) + written;
      left[first].iov_len -= static_cast<std::size_t>(written);
    }
  }
  // Closing can report a late write error, but an earlier reason is kept.
  if (close(file) != 0 && failure == 0) failure = errno;
  if (failure == 0) return std::nullopt;
  return FileWriteError{true, std::strerror(failure)};
}

}  // namespace host
