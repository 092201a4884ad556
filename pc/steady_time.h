// Real time on the host's steady clock, for the paced clock: a sleep on a
// condition variable, which costs no CPU and which Wake() ends at once from any
// thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "pc/paced_clock.h"

namespace pc {

// Nanoseconds on the host's steady clock, as SteadyTime::NowNs gives them.
std::uint64_t SteadyNanoseconds();

class SteadyTime final : public RealTime {
 public:
  std::uint64_t NowNs() override;
  bool SleepUntil(std::uint64_t deadline_ns) override;
  void Wake() override;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
};

}  // namespace pc
