// A video module of another version than the program's, for the test that the
// program refuses it: its encoder lookup, which the program must then not call,
// ends the process with a status of its own.
#include <cstdlib>

#include "linux_host/recording/video_module_abi.h"

extern "C" {

const char kobaltmuehle95_video_version[] = "0.9.0";

host::StartEncoder kobaltmuehle95_video_encoder(const char* /*extension*/) {
  std::_Exit(86);
}
}
