// A run of the machine on a stack of its own, in turns on the caller's thread
// (ucontext): RunToNextWait runs it until it sleeps, and its sleep switches back
// to the caller with the instant it sleeps until. As the machine's RealTime it
// takes the paced clock's sleeps; Wake(), between turns, tells the sleep that an
// event came before its instant. AddressSanitizer is told of every switch, so
// that it follows the two stacks.
#pragma once

#include <ucontext.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "host_common/machine_turns.h"
#include "pc/paced_clock.h"

namespace host {

class MachineStack final : public host_common::MachineTurns, public pc::RealTime {
 public:
  // The machine's stack; the intro and the machine use a few kilobytes of it,
  // and only the pages touched are ever resident.
  static constexpr std::size_t kStackBytes = 1 << 20;

  // `run` (the machine's Run) runs on the stack, from the first turn. The run
  // must have ended before the stack goes: what its frames hold is never
  // unwound otherwise (power the machine off and run its last turn).
  explicit MachineStack(std::function<void()> run);
  MachineStack(const MachineStack&) = delete;
  MachineStack& operator=(const MachineStack&) = delete;

  // On the caller's stack; not again once the run has ended. An exception that
  // leaves `run` comes out here.
  std::optional<std::uint64_t> RunToNextWait() override;

  // RealTime, for the paced clock on the machine's stack: the host's steady
  // clock, and a sleep that ends the turn.
  std::uint64_t NowNs() override;
  bool SleepUntil(std::uint64_t deadline_ns) override;
  // Safe from any thread; it ends the current sleep at the next turn.
  void Wake() override { woken_.store(true, std::memory_order_relaxed); }

 private:
  static void Enter(unsigned high, unsigned low);
  // From the machine's stack back to the caller's, `ending` on the run's end.
  void SwitchToCaller(bool ending);

  std::function<void()> run_;
  std::unique_ptr<unsigned char[]> stack_;
  ucontext_t caller_{};
  ucontext_t machine_{};
  // The caller's stack, as AddressSanitizer knows it.
  const void* caller_bottom_ = nullptr;
  std::size_t caller_size_ = 0;
  std::optional<std::uint64_t> deadline_;
  bool started_ = false;
  std::atomic<bool> woken_ = false;
  std::exception_ptr failure_;
};

}  // namespace host
