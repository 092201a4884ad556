/*
 * Renders the machine's picture at each retrace start and once more at the run's end, and writes
 * each as a numbered PNG. Both observer calls go through Write, which shares one encoder between
 * frames and stops for good at the first failure, kept in `error_`. The free functions look after
 * the folder: one pattern for frame names, bounded by the last number a run can reach, decides
 * which entries may block a frame and which are removed as an earlier run's.
 */
#include "linux_host/files/frame_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <utility>

#include "linux_host/files/whole_file.h"
#include "linux_host/messages/cannot_write.h"
#include "pc/picture_render.h"
#include "pc/retrace.h"

namespace host {

FrameWriter::FrameWriter(std::filesystem::path directory) : directory_(std::move(directory)) {}

void FrameWriter::OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) {
  Write(machine, frame);
}

// The final picture takes the number after the last retrace: with 41 retraces counted it becomes
// 000042.png.
void FrameWriter::OnRunEnd(const pc::Machine& machine, const pc::RunResult& /*result*/) {
  Write(machine, machine.RetraceCount() + 1);
}

void FrameWriter::Write(const pc::Machine& machine, std::uint64_t number) {
  if (error_) return;
  const pc::IndexedImage image = pc::RenderPicture(machine.TakePicture(), machine.rom());
  const std::string path = (directory_ / FrameFileName(number)).string();
  if (const auto failure = WriteWholeFile(path, encoder_.Encode(image))) {
    // A frame written in part would look like a whole one.
    if (failure->created) unlink(path.c_str());
    error_ = CannotWrite(path, failure->reason);
  }
}

std::string FrameFileName(std::uint64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "%06llu.png", static_cast<unsigned long long>(number));
  return name;
}

// Counts the retrace starts up to and including `end`, then adds one for the final picture. An
// `end` before the first retrace gives 1, an `end` exactly on it gives 2, and one whole frame
// later gives 3. The comparison keeps the subtraction from going below zero.
std::uint64_t LastFrameBy(pc::Dots end) {
  const pc::Dots first = pc::RetraceStartTime(1);
  const std::uint64_t retraces = end < first ? 0 : (end - first) / pc::kDotsPerFrame + 1;
  return retraces + 1;
}

bool IsFrameFileName(const std::string& name, std::uint64_t last) {
  constexpr std::string_view kExtension = ".png";
  constexpr std::size_t kMinDigits = 6;
  if (!name.ends_with(kExtension) || name.size() < kMinDigits + kExtension.size()) return false;
  const std::string_view digits(name.data(), name.size() - kExtension.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  // "%06llu" pads only up to six digits, so "1000000.png" can be a frame's name but "0000042.png"
  // cannot.
  if (digits.size() > kMinDigits && digits.front() == '0') return false;
  std::uint64_t number = 0;
  for (const char digit : digits) {
    // A number too large for 64 bits is refused; wrapped round, it could pass for a low frame
    // number and the file be removed.
    if (__builtin_mul_overflow(number, 10, &number) ||
        __builtin_add_overflow(number, static_cast<std::uint64_t>(digit - '0'), &number)) {
      return false;
    }
  }
  return number >= 1 && number <= last;
}

namespace {

// Calls `visit` with each entry of `directory` named as a frame up to `last`,
// until it returns false or the folder cannot be read further; the error that
// stopped the reading, if any.
template <typename Visit>
std::error_code ForEachFrameName(const std::filesystem::path& directory, std::uint64_t last,
                                 Visit visit) {
  namespace fs = std::filesystem;
  // Shared with `visit`, so that an error set there ends the loop and reaches the caller just as a
  // failed read does.
  std::error_code error;
  fs::directory_iterator entries(directory, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::directory_entry& entry = *entries;
    if (IsFrameFileName(entry.path().filename().string(), last) && !visit(entry, error)) break;
  }
  return error;
}

}  // namespace

std::optional<std::string> FindAFramesPlaceTaken(const std::filesystem::path& directory,
                                                 std::uint64_t last) {
  std::optional<std::string> taken;
  const std::error_code error =
      ForEachFrameName(directory, last, [&taken](const auto& entry, std::error_code&) {
        // Kept apart from the loop's error: an entry whose kind cannot be found out counts as a
        // place taken, not as an unreadable folder.
        std::error_code kind_error;
        if (entry.is_regular_file(kind_error)) return true;
        taken = "\"" + entry.path().string() + "\" is not a file, and a frame goes there";
        return false;
      });
  if (taken) return taken;
  if (!error) return std::nullopt;
  return "cannot read the folder \"" + directory.string() + "\": " + error.message();
}

std::optional<std::string> RemoveEarlierFrames(const std::filesystem::path& directory,
                                               std::uint64_t last) {
  const std::error_code error =
      ForEachFrameName(directory, last, [](const auto& entry, std::error_code& failure) {
        if (entry.is_regular_file(failure)) std::filesystem::remove(entry.path(), failure);
        return !failure;
      });
  if (!error) return std::nullopt;
  return "cannot remove the earlier frames in \"" + directory.string() + "\": " + error.message();
}

}  // namespace host
