// A shared object read as a file, before dlopen maps it: whether it is whole
// and made for this machine, and the version note it carries. dlopen maps each
// loadable segment from the file, so a file cut short faults (SIGBUS) when the
// missing part is touched, and any constructor in it runs at once; reading the
// file first lets the program refuse such a module without running any of it.
#pragma once

#include <string>
#include <variant>

namespace host {

// The text of the note named `note_name` of `note_type` in one of the file's
// PT_NOTE segments ("" when it has none); or, when the file cannot be read, is
// not an ELF shared object for this machine, or has a segment that ends past
// the file's end, why, as "PATH ...".
struct ModuleProblem {
  std::string text;
};
std::variant<std::string, ModuleProblem> ReadModuleNote(const std::string& path,
                                                        const char* note_name, unsigned note_type);

}  // namespace host
