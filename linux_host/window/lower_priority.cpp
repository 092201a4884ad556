#include "linux_host/window/lower_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace host {
namespace {

bool MakeThisThreadIdle() {
#ifdef SCHED_IDLE
  const sched_param none{};
  return pthread_setschedparam(pthread_self(), SCHED_IDLE, &none) == 0;
#else
  return false;
#endif
}

// Linux keeps the nice value per thread, which setpriority takes by thread id.
void RaiseThisThreadsNice() {
  constexpr int kLower = 10;
  const id_t thread = static_cast<id_t>(gettid());
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, thread);
  if (errno == 0) setpriority(PRIO_PROCESS, thread, nice + kLower);
}

}  // namespace

void LowerThisThreadsPriority() {
  if (!MakeThisThreadIdle()) RaiseThisThreadsNice();
}

}  // namespace host
