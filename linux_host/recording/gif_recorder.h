// .gif recordings with giflib: the intro's own 256-colour frames, every second
// retrace (35.04 Hz, as GIF viewers slow down shorter delays), each frame only the
// rectangle whose colours changed, drawn over the one before. The frames are kept
// until the end, when the palette most of them use becomes the global colour map;
// every other frame carries its full palette as a local map.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux_host/recording/recording_encoder.h"

namespace host {

class GifEncoder final : public RecordingEncoder {
 public:
  explicit GifEncoder(std::string path) : path_(std::move(path)) {}

  bool Wants(const RecordingMoment& moment) const override;
  std::optional<std::string> Add(const pc::Picture& picture, const pc::Rom& rom,
                                 const RecordingMoment& moment) override;
  std::optional<std::string> Finish(std::uint64_t end) override;

 private:
  using Palette = std::array<std::uint8_t, 256 * 3>;
  struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
  };
  struct Frame {
    std::uint64_t position = 0;
    Rect rect;
    std::vector<std::uint8_t> pixels;  // the rectangle's indices, row by row
    int palette = 0;                   // into palettes_
  };

  Rect ChangedRect(const pc::IndexedImage& image) const;
  int PaletteId(const Palette& palette);

  std::string path_;
  std::vector<Frame> frames_;
  std::vector<Palette> palettes_;
  std::map<Palette, int> palette_ids_;
  pc::IndexedImage shown_;  // what the frames so far add up to
};

// The .gif row's encoder.
std::unique_ptr<RecordingEncoder> StartGifEncoder(const EncoderStart& start, std::string& error);

}  // namespace host
