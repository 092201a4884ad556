// Fuzz target: the `intro` command line. The input is split at NUL bytes into
// arguments. Whatever they are, the parser returns (no crash, no exception) and
// a refusal is one line of its own; each argument also goes through the time
// and key readers on their own, and a time read is formatted back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host_common/key_names.h"
#include "host_common/time_text.h"
#include "linux_host/cli.h"
#include "linux_host/run_checks.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckAlone(std::string_view argument) {
  if (const std::optional<pc::Dots> duration = host_common::ParseDuration(argument)) {
    // The text reads back as the duration, rounded up by less than a microsecond.
    const std::optional<pc::Dots> read_back =
        host_common::ParseDuration(host_common::FormatDuration(*duration));
    Require(read_back && *read_back >= *duration && *read_back - *duration <= 26);
  }
  host_common::ParseWhen(argument);
  host_common::ParseKeyName(argument);
  host_common::SplitKeyName(argument);
  const std::size_t colon = argument.find(':');
  if (colon != std::string_view::npos) {
    host_common::ParseWhen(argument.substr(0, colon));
    host_common::ParseKeyName(argument.substr(colon + 1));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back() += static_cast<char>(data[i]);
    }
  }
  for (const std::string& argument : arguments) CheckAlone(argument);

  const host::CommandLine result = host::ParseCommandLine(arguments);
  switch (result.action) {
    case host::CommandLine::Action::kFail:
      Require(result.text.starts_with("intro: "));
      Require(result.text.find('\n') == std::string::npos);
      break;
    case host::CommandLine::Action::kPrint:
      Require(!result.text.empty() && result.text.back() == '\n');
      break;
    case host::CommandLine::Action::kRun:
      Require(!result.options.headless || !result.options.keys.empty() || result.options.until);
      Require(result.options.time_limit > 0);
      // Headless, every key and --until comes within the time limit.
      if (result.options.headless) {
        for (const host::ScheduledInput& key : result.options.keys) {
          const std::optional<pc::Dots> arrival = host::ArrivalTime(key.when);
          Require(arrival && *arrival < result.options.time_limit);
        }
        if (result.options.until) {
          const std::optional<pc::Dots> until = host::ArrivalTime(*result.options.until);
          Require(until && *until <= result.options.time_limit);
        }
      }
      break;
  }
  return 0;
}
