// An animated PNG written as its frames come: RGB frames, each only the
// rectangle that changed since the frame before, drawn over it (dispose none,
// blend source), so that every viewer composes the same opaque pictures. The
// frame count, which the file states before its first frame, is written in
// its place at the end.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "linux_host/recording/changed_rect.h"

namespace host {

class ApngStream {
 public:
  // The file at `path`, opened for frames of `width` x `height`; nothing, with
  // the reason in `error`, when it cannot be.
  static std::unique_ptr<ApngStream> Open(const std::string& path, int width, int height,
                                          std::string& error);
  ~ApngStream();
  ApngStream(const ApngStream&) = delete;
  ApngStream& operator=(const ApngStream&) = delete;

  // The next frame, `rgb` (3 bytes a pixel, row by row), shown for
  // `delay_ms` milliseconds; the reason, when writing failed.
  [[nodiscard]] std::optional<std::string> Put(std::span<const std::uint8_t> rgb, int delay_ms);
  // States the frame count and closes the file; the reason, when that failed.
  [[nodiscard]] std::optional<std::string> Finish();

  int frames() const { return frames_; }

 private:
  using Rect = FrameRect;

  ApngStream(int descriptor, int width, int height);
  Rect ChangedRect(std::span<const std::uint8_t> rgb) const;
  // The rectangle of `rgb`, each row after its filter byte, deflated into deflated_.
  bool Deflate(std::span<const std::uint8_t> rgb, const Rect& rect);
  void AppendChunk(const char* type, std::span<const std::uint8_t> data);
  std::optional<std::string> WriteOut();

  int descriptor_;
  int width_;
  int height_;
  z_stream stream_{};
  int frames_ = 0;
  std::uint32_t sequence_ = 0;       // of the fcTL and fdAT chunks
  std::vector<std::uint8_t> shown_;  // the frames so far, composed
  std::vector<std::uint8_t> filtered_;
  std::vector<std::uint8_t> deflated_;
  std::vector<std::uint8_t> chunk_;  // one chunk's data being assembled
  std::vector<std::uint8_t> out_;    // the chunks to write
};

}  // namespace host
