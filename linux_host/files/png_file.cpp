/*
 * Encodes the image into a temporary file and gives it the final name only through Commit, the
 * last step, so that any earlier failure returns with the target untouched.
 */
#include "linux_host/files/png_file.h"

#include "linux_host/files/atomic_file.h"
#include "linux_host/files/frame_png_encoder.h"
#include "linux_host/files/whole_file.h"
#include "linux_host/messages/cannot_write.h"

namespace host {

std::optional<std::string> WritePngFile(const std::string& path, const pc::IndexedImage& image) {
  // A failed write leaves nothing behind, and never removes what was there.
  AtomicFile target(path);
  if (const std::optional<std::string> reason = target.Create()) {
    return CannotWrite(path, *reason);
  }
  FramePngEncoder encoder;
  if (const auto failure = WriteWholeFile(target.write_path(), encoder.Encode(image))) {
    // The message names the path the caller gave, not the temporary one.
    return CannotWrite(path, failure->reason);
  }
  if (const std::optional<std::string> reason = target.Commit()) {
    return CannotWrite(path, *reason);
  }
  return std::nullopt;
}

}  // namespace host
