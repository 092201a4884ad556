// The name the program was started under, which its messages begin with
// ("intro: ...", or "kobaltmuehle95: ..." once installed), as Unix tools do.
#pragma once

namespace host {

// "intro" until main sets it.
const char* ProgramName();
// Takes the last part of argv[0].
void SetProgramName(const char* argv0);

}  // namespace host
