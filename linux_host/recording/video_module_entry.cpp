// The video module's exports (video_module_abi.h): its version and its encoders.
#include <cstring>

#include "linux_host/recording/video_module_abi.h"
#include "linux_host/recording/video_recorder.h"

namespace {

struct ModuleEncoder {
  const char* extension;
  host::StartEncoder start;
};

constexpr ModuleEncoder kEncoders[] = {
    {".mp4", host::StartMp4Encoder},
    {".webm", host::StartWebmEncoder},
    {".apng", host::StartApngEncoder},
};

}  // namespace

extern "C" {

// VideoModuleEncoder compares this with the program's own INTRO_VERSION and refuses the module
// unless the two are equal.
const char kobaltmuehle95_video_version[] = INTRO_VERSION;

// The match is exact: "mp4" or ".MP4" falls through to nullptr, which VideoModuleEncoder turns
// into its error text.
host::StartEncoder kobaltmuehle95_video_encoder(const char* extension) {
  for (const ModuleEncoder& encoder : kEncoders) {
    if (std::strcmp(encoder.extension, extension) == 0) return encoder.start;
  }
  return nullptr;
}
}
