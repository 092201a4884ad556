// intro: the intro on the stand-in PC, in a window or headless.
#include <cstdio>
#include <string>
#include <vector>

#include "pc/host/cli.h"
#include "pc/host/options.h"

// Parses the arguments after the program's name and ends in one of three ways: text on stdout with
// status 0, a message on stderr with the usage status, or a run whose result becomes the exit
// status.
int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const pc::CommandLine command_line = pc::ParseCommandLine(arguments);
  switch (command_line.action) {
    case pc::CommandLine::Action::kPrint:
      std::fputs(command_line.text.c_str(), stdout);
      return 0;
    case pc::CommandLine::Action::kFail:
      std::fprintf(stderr, "%s\n", command_line.text.c_str());
      return pc::kUsageErrorStatus;
    case pc::CommandLine::Action::kRun:
      break;
  }
  const pc::HostOptions& options = command_line.options;
  return options.headless ? pc::RunHeadless(options) : pc::RunWindow(options);
}
