#include "linux_host/recording/recording_format.h"

#include <cctype>
#include <string>

namespace host {

std::optional<RecordingFormat> RecordingFormatOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "gif") return RecordingFormat::kGif;
  if (extension == "mp4") return RecordingFormat::kMp4;
  if (extension == "webm") return RecordingFormat::kWebm;
  if (extension == "apng") return RecordingFormat::kApng;
  if (extension == "png") return RecordingFormat::kPng;
  return std::nullopt;
}

}  // namespace host
