// What the video module exports, for the program that loads it
// (video_module.h): two C symbols, looked up by name. The program reads the
// version first and calls nothing in a module of another version.
#pragma once

#include "linux_host/recording/recording_encoder.h"

// The symbols' names, for dlsym.
inline constexpr char kVideoModuleVersionSymbol[] = "kobaltmuehle95_video_version";
inline constexpr char kVideoModuleEncoderSymbol[] = "kobaltmuehle95_video_encoder";

// Visible from the module, which hides all else.
extern "C" {
// The program's version the module was built with, e.g. "1.1.0".
__attribute__((visibility("default"))) extern const char kobaltmuehle95_video_version[];
// The start of the module's encoder for `extension` (".mp4", in lower case), or
// nullptr for an extension it has no encoder for.
__attribute__((visibility("default"))) host::StartEncoder kobaltmuehle95_video_encoder(
    const char* extension);
}

// The type of kobaltmuehle95_video_encoder, as the program finds it.
using VideoModuleEncoderLookup = decltype(&kobaltmuehle95_video_encoder);
