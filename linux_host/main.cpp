// intro: the intro on the stand-in PC, in a window or headless. The one place
// that names the program the hosts run.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host_common/exit_status.h"
#include "intro/run_intro.h"
#include "linux_host/cli.h"
#include "linux_host/hosts.h"
#include "linux_host/messages/program_name.h"
#include "linux_host/options.h"

namespace {

int PrintOutput(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "%s: cannot write the output: %s\n", host::ProgramName(),
                 std::strerror(errno));
    return host_common::kFailureStatus;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe is a write error like any other, reported where it happens.
  signal(SIGPIPE, SIG_IGN);
  host::SetProgramName(argv[0]);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const host::CommandLine command_line = host::ParseCommandLine(arguments);
  switch (command_line.action) {
    case host::CommandLine::Action::kPrint:
      return PrintOutput(command_line.text);
    case host::CommandLine::Action::kFail:
      std::fprintf(stderr, "%s\n", command_line.text.c_str());
      return host_common::kUsageStatus;
    case host::CommandLine::Action::kRun:
      break;
  }
  const host::HostOptions& options = command_line.options;
  return options.headless ? host::RunHeadless(options, RunIntro)
                          : host::RunWindow(options, RunIntro);
}
