// A file written through stdio that keeps the reason of its first failed write:
// errno read later (at the close, after other calls) would name some other
// failure, or none. A closed pipe (EPIPE, with SIGPIPE ignored) is one such failure.
// A pipe, socket or device is written in pieces that never block, so that
// StopWaiting ends the writing into one whose reader has stopped reading.
#pragma once

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "linux_host/files/open_for_writing.h"

namespace host {

class OutputFile {
 public:
  // Creates or truncates `path`; nothing, with errno set, when it cannot.
  // `give_up` ends the wait for the reader of a FIFO (open_for_writing.h).
  static std::unique_ptr<OutputFile> Create(const std::string& path, const GiveUp& give_up = {});
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  std::FILE* stream() const { return stream_; }
  // Flushes and closes the file; the errno of its first failure, or 0. After a
  // failed write the rest is dropped without further tries.
  int Close();
  // From any thread: what no one takes from now on is dropped, with ECANCELED.
  void StopWaiting() { stop_ = true; }

 private:
  OutputFile(int descriptor, bool regular) : descriptor_(descriptor), regular_(regular) {}
  static ssize_t WriteCookie(void* cookie, const char* data, std::size_t size);
  static int CloseCookie(void* cookie);

  int descriptor_;
  bool regular_;
  std::atomic<bool> stop_ = false;
  std::FILE* stream_ = nullptr;
  int error_ = 0;
};

}  // namespace host
