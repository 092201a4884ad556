// The two hosts of the stand-in PC on Linux. Each runs `program` on it and
// returns the process exit status.
#pragma once

#include "linux_host/options.h"
#include "pc/machine.h"

namespace host {

// No window: a virtual clock, as fast as the program runs, with scheduled keys.
int RunHeadless(const HostOptions& options, const pc::Program& program);
// A window, in real time, with the keyboard.
int RunWindow(const HostOptions& options, const pc::Program& program);

}  // namespace host
