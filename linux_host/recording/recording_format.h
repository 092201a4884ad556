// The kinds of file --record writes, told by the file name's extension.
#pragma once

#include <optional>
#include <string_view>

namespace host {

enum class RecordingFormat {
  kGif,   // .gif: the intro's own 256-colour frames at half the refresh rate
  kMp4,   // .mp4: H.264 video at the refresh rate
  kWebm,  // .webm: VP9 video at the refresh rate
  kApng,  // .apng: lossless animation in RGB at the refresh rate
  kPng,   // .png: one still
};

// The format for `path` by its extension (in any case); nothing for others.
std::optional<RecordingFormat> RecordingFormatOf(std::string_view path);

// ".gif, .mp4, .webm, .apng or .png", for messages.
inline constexpr std::string_view kRecordingExtensions = ".gif, .mp4, .webm, .apng or .png";

}  // namespace host
