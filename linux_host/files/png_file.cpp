/*
 * Encodes one image and writes it to a temporary name, which Commit turns into the real one only
 * after the whole file was written and closed without error. Each failure returns early, before
 * Commit, with the path and the reason.
 */
#include "linux_host/files/png_file.h"

#include "linux_host/files/atomic_file.h"
#include "linux_host/files/frame_png_encoder.h"
#include "linux_host/files/whole_file.h"

namespace host {

std::optional<std::string> WritePngFile(const std::string& path, const pc::IndexedImage& image) {
  // A failed write leaves nothing behind, and never removes what was there.
  AtomicFile target(path);
  if (const std::optional<std::string> reason = target.Create()) {
    return "cannot create " + path + ": " + *reason;
  }
  FramePngEncoder encoder;
  if (const auto failure = WriteWholeFile(target.write_path(), encoder.Encode(image))) {
    return "cannot write " + path + ": " + failure->reason;
  }
  if (const std::optional<std::string> reason = target.Commit()) {
    return "cannot write " + path + ": " + *reason;
  }
  return std::nullopt;
}

}  // namespace host
