/*
 * Keeps the name in one static string; ProgramName returns a pointer into it, which a later
 * SetProgramName may invalidate.
 */
#include "linux_host/messages/program_name.h"

#include <cstring>
#include <string>

namespace host {
namespace {

std::string& Name() {
  static std::string name = "intro";
  return name;
}

}  // namespace

const char* ProgramName() {
  return Name().c_str();
}

void SetProgramName(const char* argv0) {
  if (argv0 == nullptr || *argv0 == '\0') return;
  const char* slash = std::strrchr(argv0, '/');
  // "/usr/bin/intro" gives "intro"; a name without a slash is taken whole.
  Name() = slash != nullptr ? slash + 1 : argv0;
}

std::string WithoutProgramName(const std::string& line) {
  const std::string prefix = std::string(ProgramName()) + ": ";
  return line.starts_with(prefix) ? line.substr(prefix.size()) : line;
}

}  // namespace host
