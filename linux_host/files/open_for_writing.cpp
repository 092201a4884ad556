/*
 * Gets a blocking descriptor for a path that may name a standard descriptor, a FIFO or an ordinary
 * file, trying them in that order. The waits are made of short steps, so that a stop is noticed
 * soon even when no one reads.
 */
#include "linux_host/files/open_for_writing.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace host {

int OwnDescriptorNamed(const std::string& path) {
  struct stat named {};
  if (stat(path.c_str(), &named) != 0) return -1;
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat own {};
    // Device and inode are compared, not names, so a link or another path to the same file matches
    // too.
    if (fstat(descriptor, &own) == 0 && own.st_dev == named.st_dev && own.st_ino == named.st_ino &&
        (fcntl(descriptor, F_GETFL) & O_ACCMODE) != O_RDONLY) {
      return descriptor;
    }
  }
  return -1;
}

bool WaitUntilWritable(int descriptor, const std::atomic<bool>* stop) {
  pollfd ready{.fd = descriptor, .events = POLLOUT, .revents = 0};
  for (;;) {
    // Writable now, it is written even after a stop.
    const int count = poll(&ready, 1, 0);
    // An error or a hang-up is for the write to tell.
    if (count > 0 || (count < 0 && errno != EINTR)) return true;
    if (stop != nullptr && stop->load()) return false;
    // Serves as a sleep of at most 20 ms that ends early once there is room; the next round looks
    // at the result.
    poll(&ready, 1, 20);
  }
}

int OpenForWriting(const std::string& path, int flags, const GiveUp& give_up) {
  if (const int own = OwnDescriptorNamed(path); own >= 0) {
    // A duplicate numbered 3 or higher, which the caller can close while the standard descriptor
    // stays open.
    return fcntl(own, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  }
  struct stat status {};
  if (stat(path.c_str(), &status) != 0 || !S_ISFIFO(status.st_mode)) {
    return open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0666);
  }
  for (;;) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor >= 0) {
      // Only the opening must not block; later writes do.
      fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
      return descriptor;
    }
    if (errno != ENXIO) return -1;  // ENXIO: no reader yet
    if (!give_up) {
      usleep(20'000);
    } else if (give_up()) {
      errno = EINTR;
      return -1;
    }
  }
}

}  // namespace host
