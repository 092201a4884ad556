// intro_trace.js: the intro on the web build's stand-in PC under Node, on the
// virtual clock, writing the same trace as `intro --headless --trace`.
// Usage: node intro_trace.js TRACE_FILE WHEN:KEY...
#include <cstdio>
#include <string_view>

#include "host_common/exit_status.h"
#include "host_common/scheduled_key.h"
#include "host_common/time_limit.h"
#include "intro/run_intro.h"
#include "pc/clock.h"
#include "pc/machine.h"

namespace {

using host_common::kFailureStatus;
using host_common::kUsageStatus;

// Parses one WHEN:KEY argument and queues its input on the machine; on false nothing was queued.
bool Schedule(pc::Machine& machine, std::string_view argument) {
  const host_common::ParsedScheduledKey parsed = host_common::ParseScheduledKey(argument);
  if (parsed.problem != host_common::ParsedScheduledKey::Problem::kNone) return false;
  machine.ScheduleInput(parsed.input.when, parsed.input.input);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[0] is the program, so 3 means a trace file and at least one key.
  if (argc < 3) {
    std::fprintf(stderr, "usage: intro_trace.js TRACE_FILE WHEN:KEY...\n");
    return kUsageStatus;
  }
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  machine.SetTimeLimit(host_common::kDefaultTimeLimit);
  for (int i = 2; i < argc; ++i) {
    if (!Schedule(machine, argv[i])) {
      std::fprintf(stderr, "intro_trace.js: \"%s\" is no WHEN:KEY\n", argv[i]);
      return kUsageStatus;
    }
  }
  // Opening with "w" empties an existing file, so this waits until all the arguments have parsed:
  // a mistyped key leaves an earlier trace as it was.
  std::FILE* trace = std::fopen(argv[1], "w");
  if (trace == nullptr) {
    std::fprintf(stderr, "intro_trace.js: cannot write \"%s\"\n", argv[1]);
    return kFailureStatus;
  }
  machine.SetTrace(trace);
  const pc::RunResult result = machine.Run(RunIntro);
  // Buffered output may reach the disk only at this close, so its failure means an incomplete
  // trace and takes precedence over the run's own status.
  if (std::fclose(trace) != 0) return kFailureStatus;
  return result.status;
}
