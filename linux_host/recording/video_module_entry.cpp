// The video module's note and export (video_module_abi.h): its version and its
// encoders.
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
};

// INTRO_VERSION must be a string literal of at most 15 characters, since its closing zero counts
// towards the note's 16 bytes; a longer one does not compile.
VIDEO_MODULE_NOTE(kNote) = MakeVideoModuleNote(INTRO_VERSION);

}  // namespace

extern "C" {

host::StartEncoder kobaltmuehle95_video_encoder(const char* extension) {
  for (const ModuleEncoder& encoder : kEncoders) {
    // Case matters: ".MP4" matches no entry and gets nullptr.
    if (std::strcmp(encoder.extension, extension) == 0) return encoder.start;
  }
  return nullptr;
}
}
