// intro_trace.js: the intro on the web build's stand-in PC under Node, on the
// virtual clock, writing the same trace as `intro --headless --trace`.
// Usage: node intro_trace.js TRACE_FILE WHEN:KEY...
#include <cstdio>
#include <optional>
#include <string_view>

#include "host_common/exit_status.h"
#include "host_common/key_names.h"
#include "host_common/time_limit.h"
#include "host_common/time_text.h"
#include "intro/run_intro.h"
#include "pc/clock.h"
#include "pc/machine.h"

namespace {

using host_common::kFailureStatus;
using host_common::kUsageStatus;

bool Schedule(pc::Machine& machine, std::string_view argument) {
  const std::size_t colon = argument.find(':');
  if (colon == std::string_view::npos) return false;
  const std::optional<pc::When> when = host_common::ParseWhen(argument.substr(0, colon));
  const std::optional<pc::KeyInput> key = host_common::ParseKeyName(argument.substr(colon + 1));
  if (!when || !key) return false;
  machine.ScheduleInput(*when, *key);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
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
  std::FILE* trace = std::fopen(argv[1], "w");
  if (trace == nullptr) {
    std::fprintf(stderr, "intro_trace.js: cannot write \"%s\"\n", argv[1]);
    return kFailureStatus;
  }
  machine.SetTrace(trace);
  const pc::RunResult result = machine.Run(RunIntro);
  if (std::fclose(trace) != 0) return kFailureStatus;
  return result.status;
}
