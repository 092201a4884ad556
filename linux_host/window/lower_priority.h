// The window's recordings work at a lower priority than the intro and the
// window, so that the encoders' threads, which inherit it from the thread that
// starts them, never make the intro's thread wait for a core.
#pragma once

#include <thread>
#include <utility>

namespace host {

// Lowers the calling thread's priority (a nice value 10 higher), for good.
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
