// The window's recordings work at the lowest priority the system gives without
// privileges (SCHED_IDLE on Linux: the thread runs only on a core that nothing
// else wants), so that the encoders' threads, which inherit it from the thread
// that starts them, never make the intro's thread wait for a core, even on a
// machine of two cores with an encoder at full speed.
#pragma once

#include <thread>
#include <utility>

namespace host {

// Lowers the calling thread's priority to the idle one, for good; where the
// system has none or refuses it, to a nice value 10 higher.
void LowerThisThreadsPriority();

// Runs `work` on a thread of its own at the lower priority and waits for it.
template <typename Work>
auto OnLowerPriorityThread(Work&& work) {
  decltype(work()) result{};
  std::thread thread([&] {
    LowerThisThreadsPriority();
    result = std::forward<Work>(work)();
  });
  thread.join();
  return result;
}

}  // namespace host
