// The video encoders, which need libav, live in a module of their own
// (kobaltmuehle95-video.so, made from video_module_entry.cpp), so that only a
// run that records video loads libav. The program loads it the first time such
// a recording is asked for, from beside the program (the build tree) or from
// the install's lib/kobaltmuehle95/.
#pragma once

#include <string>
#include <string_view>

#include "linux_host/recording/recording_encoder.h"

namespace host {

// The module's encoder for `extension` (".mp4"), loading the module the first
// time; or nullptr with the one line to print in `error` when the module is not
// installed, cannot be loaded, is of another version than the program, or has
// no such encoder.
StartEncoder VideoModuleEncoder(std::string_view extension, std::string& error);

}  // namespace host
