/*
 * Turns retraces and the end of a run into numbered PNG files in one folder. Both observer calls
 * go through Write, which takes the machine's picture, renders it and passes the encoder's pieces
 * on to be written. The first failure stays in error_ and makes later calls do nothing. The naming
 * rule is kept here in both directions, so that clearing the folder picks out only names a frame
 * could have.
 */
#include "linux_host/files/frame_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <utility>

#include "linux_host/files/whole_file.h"
#include "pc/picture_render.h"

namespace host {

FrameWriter::FrameWriter(std::filesystem::path directory) : directory_(std::move(directory)) {}

void FrameWriter::OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) {
  Write(machine, frame);
}

void FrameWriter::OnRunEnd(const pc::Machine& machine, const pc::RunResult& /*result*/) {
  // One past the retraces so far: after 41 of them the final picture is 000042.png.
  Write(machine, machine.RetraceCount() + 1);
}

void FrameWriter::Write(const pc::Machine& machine, std::uint64_t number) {
  if (error_) return;
  const pc::IndexedImage image = pc::RenderPicture(machine.TakePicture(), machine.rom());
  const std::string path = (directory_ / FrameFileName(number)).string();
  // The pieces point into encoder_'s buffers, so they have to be written before the next Encode.
  if (const auto failure = WriteWholeFile(path, encoder_.Encode(image))) {
    // A frame written in part would look like a whole one.
    if (failure->created) unlink(path.c_str());
    error_ =
        (failure->created ? "cannot write " : "cannot create ") + path + ": " + failure->reason;
  }
}

std::string FrameFileName(std::uint64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "%06llu.png", static_cast<unsigned long long>(number));
  return name;
}

bool IsFrameFileName(const std::string& name) {
  constexpr std::string_view kExtension = ".png";
  constexpr std::size_t kMinDigits = 6;
  // Six digits is the least, not the exact count: frame 1000000 prints as seven and must match
  // too.
  if (!name.ends_with(kExtension) || name.size() < kMinDigits + kExtension.size()) return false;
  return std::all_of(name.begin(), name.end() - kExtension.size(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> RemoveEarlierFrames(const std::filesystem::path& directory) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator entries(directory, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::directory_entry& entry = *entries;
    // A folder that happens to be called 000001.png is left alone.
    if (IsFrameFileName(entry.path().filename().string()) && entry.is_regular_file(error)) {
      fs::remove(entry.path(), error);
    }
  }
  if (!error) return std::nullopt;
  return "cannot remove the earlier frames in \"" + directory.string() + "\": " + error.message();
}

}  // namespace host
