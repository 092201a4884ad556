// intro: the intro on the stand-in PC, in a window or headless. The one place
// that names the program the hosts run.
#include <cstdio>
#include <string>
#include <vector>

#include "intro/run_intro.h"
#include "linux_host/cli.h"
#include "linux_host/hosts.h"
#include "linux_host/options.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const host::CommandLine command_line = host::ParseCommandLine(arguments);
  switch (command_line.action) {
    case host::CommandLine::Action::kPrint:
      std::fputs(command_line.text.c_str(), stdout);
      return 0;
    case host::CommandLine::Action::kFail:
      std::fprintf(stderr, "%s\n", command_line.text.c_str());
      return host::kUsageErrorStatus;
    case host::CommandLine::Action::kRun:
      break;
  }
  const host::HostOptions& options = command_line.options;
  return options.headless ? host::RunHeadless(options, RunIntro)
                          : host::RunWindow(options, RunIntro);
}
