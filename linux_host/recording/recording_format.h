// The kinds of file --record writes, one row each in one table: the extension
// that names it, what --help says of it, and how its encoder starts. The format
// lookup, the lists in messages and the --help text all come from the table.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "linux_host/recording/recording_encoder.h"

namespace host {

struct RecordingFormat {
  std::string_view extension;    // ".gif", in lower case
  std::string_view what;         // beside the extension in --help, e.g. "H.264"; may be empty
  bool sized = false;            // made at --record-size
  bool still = false;            // one picture, the one --shot picks
  StartEncoder start = nullptr;  // built into the program; else the video module's (video_module.h)
};

std::span<const RecordingFormat> RecordingFormats();

// The format for `path` by its extension (in any case); nothing for others.
const RecordingFormat* RecordingFormatOf(std::string_view path);

// ".gif, .mp4, .webm, .apng or .png", for messages.
std::string RecordingExtensions();
// ".gif, .mp4 (H.264), ... or .png (one still)", for --help.
std::string RecordingKinds();
// ".mp4 and .webm": the formats made at --record-size.
std::string SizedRecordingExtensions();

}  // namespace host
