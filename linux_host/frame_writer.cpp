/*
 * Writes the machine's picture as a numbered PNG at each retrace and once more at the end of the
 * run. Both events share Write, which stops working once error_ is set.
 */
#include "linux_host/frame_writer.h"

#include <cstdio>
#include <utility>

#include "linux_host/picture_render.h"
#include "linux_host/png_file.h"

namespace host {

FrameWriter::FrameWriter(std::filesystem::path directory) : directory_(std::move(directory)) {}

void FrameWriter::OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) {
  Write(machine, frame);
}

void FrameWriter::OnRunEnd(const pc::Machine& machine, const pc::RunResult& /*result*/) {
  Write(machine, machine.RetraceCount() + 1);
}

void FrameWriter::Write(const pc::Machine& machine, std::uint64_t number) {
  if (error_) return;
  const pc::IndexedImage image = RenderPicture(machine.TakePicture(), machine.rom());
  // Success stores an empty optional, so the next frame is still written.
  error_ = WritePngFile((directory_ / FrameFileName(number)).string(), image);
}

std::string FrameFileName(std::uint64_t number) {
  char name[32];
  // Six digits at least, zero-padded: 42 gives 000042.png, and larger numbers just grow.
  std::snprintf(name, sizeof name, "%06llu.png", static_cast<unsigned long long>(number));
  return name;
}

}  // namespace host
