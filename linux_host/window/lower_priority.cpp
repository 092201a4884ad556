#include "linux_host/window/lower_priority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace host {

// Linux keeps the nice value per thread, which setpriority takes by thread id.
void LowerThisThreadsPriority() {
  constexpr int kLower = 10;
  const id_t thread = static_cast<id_t>(gettid());
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, thread);
  if (errno == 0) setpriority(PRIO_PROCESS, thread, nice + kLower);
}

}  // namespace host
