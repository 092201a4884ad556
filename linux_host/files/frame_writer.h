// --frames DIR: the picture at every retrace start as DIR/NNNNNN.png, and the
// final picture when the run ends, numbered as the next frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "linux_host/files/frame_png_encoder.h"
#include "pc/machine.h"

namespace host {

class FrameWriter final : public pc::MachineObserver {
 public:
  // `directory` must exist.
  explicit FrameWriter(std::filesystem::path directory);

  void OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) override;
  void OnRunEnd(const pc::Machine& machine, const pc::RunResult& result) override;

  // The first failure; no frame is written after it.
  const std::optional<std::string>& error() const { return error_; }

 private:
  void Write(const pc::Machine& machine, std::uint64_t number);

  std::filesystem::path directory_;
  FramePngEncoder encoder_;
  std::optional<std::string> error_;
};

// "000042.png".
std::string FrameFileName(std::uint64_t number);

// The number of the last frame of a run that ends at `end` at the latest: the
// picture it ends on follows the last retrace start.
std::uint64_t LastFrameBy(pc::Dots end);

// Whether `name` is one that FrameFileName gives for a frame from 1 to `last`:
// six digits, more only without a leading zero.
bool IsFrameFileName(const std::string& name,
                     std::uint64_t last = std::numeric_limits<std::uint64_t>::max());

// Before the run: the error when an entry in `directory` named as one of the
// frames up to `last` is not a file (a folder, say), which that frame could not
// replace.
std::optional<std::string> FindAFramesPlaceTaken(const std::filesystem::path& directory,
                                                 std::uint64_t last);

// Removes the frame files up to `last` of an earlier run from `directory`, and
// nothing else, so that it holds one run's frames; the error, if one could not
// be removed.
std::optional<std::string> RemoveEarlierFrames(const std::filesystem::path& directory,
                                               std::uint64_t last);

}  // namespace host
