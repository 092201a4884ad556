// The `intro` command line, parsed into HostOptions without running anything.
#pragma once

#include <string>
#include <vector>

#include "linux_host/options.h"

namespace host {

struct CommandLine {
  enum class Action {
    kRun,    // run a host with `options`
    kPrint,  // print `text` on stdout and exit 0 (--help, --version)
    kFail,   // print `text`, one line, on stderr and exit host_common::kUsageStatus
  } action = Action::kRun;
  HostOptions options;
  std::string text;
};

// `arguments` are those after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace host
