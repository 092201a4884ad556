// Opening a file the program writes into as it is: one of the program's own
// standard descriptors taken as it is (a socket behind /dev/stdout cannot be
// opened again), and a FIFO opened without blocking, tried again while no one
// reads it, until `give_up` says to stop waiting. And writing into a pipe
// whose reader has stopped reading, until a stop.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace host {

// Waits a moment for what ends the wait for a FIFO's reader; true to give up.
using GiveUp = std::function<bool()>;

// A descriptor open for writing `path` with `flags` added (O_CREAT, O_TRUNC),
// or -1 with errno set; EINTR when `give_up` ended the wait for a reader.
int OpenForWriting(const std::string& path, int flags, const GiveUp& give_up);

// The program's standard descriptor (0, 1, 2) that `path` names, or -1.
int OwnDescriptorNamed(const std::string& path);

// Waits until `descriptor` (a pipe, a socket, a device) takes a piece of
// PIPE_BUF bytes without blocking, so that a reader that stops taking it holds
// the writing up only until `stop` is set: false then.
bool WaitUntilWritable(int descriptor, const std::atomic<bool>* stop);

}  // namespace host
