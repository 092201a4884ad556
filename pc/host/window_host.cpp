// The window host, until there is one.
#include <cstdio>

#include "pc/host/options.h"

namespace pc {

int RunWindow(const HostOptions& /*options*/) {
  std::fprintf(stderr,
               "intro: a window is not available yet; run it with --headless --key WHEN:KEY "
               "(see intro --help)\n");
  return 1;
}

}  // namespace pc
