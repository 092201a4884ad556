// --frames DIR: the picture at every retrace start as DIR/NNNNNN.png, and the
// final picture when the run ends, numbered as the next frame.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "pc/machine.h"

namespace pc {

class FrameWriter final : public MachineObserver {
 public:
  // `directory` must exist.
  explicit FrameWriter(std::filesystem::path directory);

  void OnRetraceStart(const Machine& machine, std::uint64_t frame) override;
  void OnRunEnd(const Machine& machine, const RunResult& result) override;

  // The first failure; no frame is written after it.
  const std::optional<std::string>& error() const { return error_; }

 private:
  void Write(const Machine& machine, std::uint64_t number);

  std::filesystem::path directory_;
  std::optional<std::string> error_;
};

// "000042.png".
std::string FrameFileName(std::uint64_t number);

}  // namespace pc
