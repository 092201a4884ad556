/*
 * Saves the machine's picture as a numbered PNG at each retrace start and once more when the run
 * ends. Both go through Write, which does nothing once an error is stored.
 */
#include "pc/host/frame_writer.h"

#include <cstdio>
#include <utility>

#include "pc/host/picture_render.h"
#include "pc/host/png_file.h"

namespace pc {

FrameWriter::FrameWriter(std::filesystem::path directory) : directory_(std::move(directory)) {}

void FrameWriter::OnRetraceStart(const Machine& machine, std::uint64_t frame) {
  Write(machine, frame);
}

void FrameWriter::OnRunEnd(const Machine& machine, const RunResult& /*result*/) {
  Write(machine, machine.RetraceCount() + 1);
}

void FrameWriter::Write(const Machine& machine, std::uint64_t number) {
  if (error_) return;
  const IndexedImage image = RenderPicture(machine.TakePicture(), machine.rom());
  error_ = WritePngFile((directory_ / FrameFileName(number)).string(), image);
}

std::string FrameFileName(std::uint64_t number) {
  char name[32];
  // Six digits is a minimum: 1000000 simply gets seven. The longest 64-bit number needs 25 bytes
  // with suffix and terminator.
  std::snprintf(name, sizeof name, "%06llu.png", static_cast<unsigned long long>(number));
  return name;
}

}  // namespace pc
