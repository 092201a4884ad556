// A GIF file written as its frames come, with giflib: each frame only the
// rectangle whose colours changed since the frames before, drawn over them.
// The palette most frames use becomes the global colour map and every other
// frame carries its own; since the map comes first in the file, the first
// frames wait in memory until the choice is made (at most about 10 seconds of
// frames or a few megabytes), and every frame after them is written at once.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux_host/recording/changed_rect.h"
#include "pc/picture.h"

struct GifFileType;

namespace host {

class GifStream {
 public:
  // The file at `path`, opened; nothing, with the reason in `error`, when it
  // cannot be.
  static std::unique_ptr<GifStream> Open(const std::string& path, std::string& error);
  ~GifStream();
  GifStream(const GifStream&) = delete;
  GifStream& operator=(const GifStream&) = delete;

  // The next frame, `image` (320 x 200) shown for `delay` hundredths; the
  // reason, when writing failed.
  [[nodiscard]] std::optional<std::string> Put(const pc::IndexedImage& image, std::int64_t delay);
  // Writes what is left and closes the file; the reason, when that failed.
  [[nodiscard]] std::optional<std::string> Finish();

 private:
  using Palette = std::array<std::uint8_t, 256 * 3>;
  using Rect = FrameRect;
  struct Frame {
    Rect rect;
    std::vector<std::uint8_t> pixels;  // the rectangle's indices, row by row
    int palette = 0;                   // into palettes_
    std::int64_t delay = 0;
  };

  explicit GifStream(GifFileType* gif) : gif_(gif) {}
  Rect ChangedRect(const pc::IndexedImage& image) const;
  int PaletteId(const Palette& palette);
  // Picks the global colour map from the waiting frames and writes them.
  bool WriteWaitingFrames();
  bool WriteFrame(const Frame& frame, const Palette& palette);
  std::string Error() const;

  GifFileType* gif_;
  int saved_errno_ = 0;
  pc::IndexedImage canvas_;  // what the frames so far add up to
  std::optional<Palette> global_;
  // Until the global colour map is chosen: the frames and their palettes.
  std::vector<Frame> waiting_;
  std::size_t waiting_bytes_ = 0;
  std::vector<Palette> palettes_;
  std::map<Palette, int> palette_ids_;
};

}  // namespace host
