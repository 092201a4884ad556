// The name the program was started under, which its messages begin with
// ("intro: ...", or "kobaltmuehle95: ..." once installed), as Unix tools do.
#pragma once

#include <string>

namespace host {

// "intro" until main sets it.
const char* ProgramName();
// Takes the last part of argv[0].
void SetProgramName(const char* argv0);
// `line` without the "intro: " it begins with, for a place that names the
// program already (the window's title).
std::string WithoutProgramName(const std::string& line);

}  // namespace host
