/*
 * Keeps the table of recording formats and answers questions from it. RecordingFormatOf matches a
 * path's extension to a row, and the other functions build their lists by walking the rows in
 * table order, so a new row shows up in the lookup and the messages together.
 */
#include "linux_host/recording/recording_format.h"

#include <cctype>
#include <vector>

#include "linux_host/recording/gif_recorder.h"
#include "linux_host/recording/still_recorder.h"

namespace host {
namespace {

// Extensions must be in lower case, because the lookup lowers only the path's side. A row without
// .start keeps nullptr, which sends the recorder to the video module.
constexpr RecordingFormat kFormats[] = {
    {.extension = ".gif", .start = StartGifEncoder},
    {.extension = ".mp4", .what = "H.264", .sized = true},
    {.extension = ".webm", .what = "VP9", .sized = true},
    {.extension = ".apng", .what = "lossless"},
    {.extension = ".png", .what = "one still", .still = true, .start = StartStillEncoder},
};

// "a, b, c or d" (with `last` "or").
std::string Listed(const std::vector<std::string>& items, std::string_view last) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The last word replaces the comma before the final item: two items give "a or b", and a
    // single one stands alone.
    if (i > 0) text += i + 1 == items.size() ? " " + std::string(last) + " " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace

std::span<const RecordingFormat> RecordingFormats() {
  return kFormats;
}

const RecordingFormat* RecordingFormatOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  // The name must have something before its dot, so "out/.gif" has no format, while "out/Clip.GIF"
  // gives ".gif".
  if (dot == std::string_view::npos || dot == 0) return nullptr;
  std::string extension(name.substr(dot));
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const RecordingFormat& format : kFormats) {
    if (format.extension == extension) return &format;
  }
  return nullptr;
}

std::string RecordingExtensions() {
  std::vector<std::string> extensions;
  for (const RecordingFormat& format : kFormats) extensions.emplace_back(format.extension);
  return Listed(extensions, "or");
}

std::string RecordingKinds() {
  std::vector<std::string> kinds;
  for (const RecordingFormat& format : kFormats) {
    std::string kind(format.extension);
    if (!format.what.empty()) kind += " (" + std::string(format.what) + ")";
    kinds.push_back(kind);
  }
  return Listed(kinds, "or");
}

std::string SizedRecordingExtensions() {
  std::vector<std::string> extensions;
  for (const RecordingFormat& format : kFormats) {
    if (format.sized) extensions.emplace_back(format.extension);
  }
  return Listed(extensions, "and");
}

}  // namespace host
