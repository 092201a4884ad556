// The intro as a DOS program.
#include "dos/break_key.h"
#include "intro/run_intro.h"

extern "C" [[noreturn]] void DosMain() {
  InstallBreakHandlers();
  RunIntro();
}
