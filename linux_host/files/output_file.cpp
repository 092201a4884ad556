/*
 * Gives callers a stdio stream whose writes can be stopped and whose first error is kept. The
 * stream's buffer empties through WriteCookie into the descriptor, and Close flushes it, closes
 * the descriptor through CloseCookie and returns `error_`. The stream holds a bare pointer to the
 * object, which must therefore outlive it.
 */
#include "linux_host/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace host {

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, const GiveUp& give_up) {
  const int descriptor = OpenForWriting(path, O_CREAT | O_TRUNC, give_up);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  const bool regular = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
  std::unique_ptr<OutputFile> file(new OutputFile(descriptor, regular));
  const cookie_io_functions_t functions{
      .read = nullptr, .write = WriteCookie, .seek = nullptr, .close = CloseCookie};
  file->stream_ = fopencookie(file.get(), "w", functions);
  if (file->stream_ == nullptr) {
    // With no stream CloseCookie never runs, so the descriptor is closed here, and errno is saved
    // across that close.
    const int error = errno;
    close(descriptor);
    errno = error;
    return nullptr;
  }
  return file;
}

OutputFile::~OutputFile() {
  Close();
}

int OutputFile::Close() {
  if (stream_ != nullptr) {
    const int flush_errno = std::fclose(stream_) != 0 ? errno : 0;
    stream_ = nullptr;
    // An error the callbacks stored during fclose is the earlier cause and wins over errno. A
    // second Close just returns the same value.
    if (error_ == 0) error_ = flush_errno;
  }
  return error_;
}

ssize_t OutputFile::WriteCookie(void* cookie, const char* data, std::size_t size) {
  auto* file = static_cast<OutputFile*>(cookie);
  // After a failure further data is dropped but reported as taken; Close still tells the error.
  if (file->error_ != 0) return static_cast<ssize_t>(size);
  std::size_t written = 0;
  while (written < size) {
    std::size_t piece = size - written;
    if (!file->regular_) {
      if (!WaitUntilWritable(file->descriptor_, &file->stop_)) {
        file->error_ = ECANCELED;
        return -1;
      }
      // WaitUntilWritable vouches for no more than PIPE_BUF bytes, and a larger piece could block
      // beyond the reach of a stop.
      piece = std::min<std::size_t>(piece, PIPE_BUF);
    }
    const ssize_t count = write(file->descriptor_, data + written, piece);
    if (count < 0) {
      if (errno == EINTR) continue;
      file->error_ = errno;
      return -1;
    }
    written += static_cast<std::size_t>(count);
  }
  return static_cast<ssize_t>(size);
}

int OutputFile::CloseCookie(void* cookie) {
  auto* file = static_cast<OutputFile*>(cookie);
  if (close(file->descriptor_) != 0 && file->error_ == 0) file->error_ = errno;
  return 0;
}

}  // namespace host
