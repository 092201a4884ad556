// A video module the program must refuse before it loads it: of another
// version than the program's, or (built with NO_VERSION_NOTE) of none. Loading
// it runs its constructor, and a call of its encoder lookup, which the program
// must never make, ends the process: each with a status of its own.
#include <cstdlib>

#include "linux_host/recording/video_module_abi.h"

namespace {

#ifndef NO_VERSION_NOTE
VIDEO_MODULE_NOTE(kNote) = MakeVideoModuleNote("0.9.0");
#endif

__attribute__((constructor)) void WhenLoaded() {
  std::_Exit(87);
}

}  // namespace

extern "C" {

host::StartEncoder kobaltmuehle95_video_encoder(const char* /*extension*/) {
  std::_Exit(86);
}
}
