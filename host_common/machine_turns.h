// The one shape of a real-time host that runs the machine on its own thread: the
// machine runs until its next wait and hands back the instant that wait is due;
// the host sleeps until that instant or an event of its own, whichever comes
// first, handles what came (keys into the BIOS buffer, the picture presented),
// and runs the machine on. Each host brings its stack switch (MachineTurns) and
// its sleep (HostSleep).
#pragma once

#include <cstdint>
#include <optional>

namespace host_common {

// The machine's side.
class MachineTurns {
 public:
  virtual ~MachineTurns() = default;
  // Runs the machine until its next wait: the instant on the host's steady clock
  // (nanoseconds) at which that wait is due, or nothing once the run has ended.
  virtual std::optional<std::uint64_t> RunToNextWait() = 0;
};

// The host's side.
class HostSleep {
 public:
  virtual ~HostSleep() = default;
  // Returns at `deadline_ns` or at an event of the host's, whichever comes
  // first, once the host has handled what came.
  virtual void SleepUntilDeadlineOrEvent(std::uint64_t deadline_ns) = 0;
};

// Runs the machine in turns until its run ends.
inline void RunInTurns(MachineTurns& machine, HostSleep& host) {
  while (const std::optional<std::uint64_t> deadline = machine.RunToNextWait()) {
    host.SleepUntilDeadlineOrEvent(*deadline);
  }
}

}  // namespace host_common
