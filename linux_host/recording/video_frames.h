// The pictures of a run as a video encoder's frames. ScaledFrames scales them as
// the window does (a whole-number pre-scale, then one bilinear step to the frame
// size, the text screen scaled into the same frame) and converts them to YUV
// 4:2:0; RgbFrames keeps the recordings' own 320 x 200 in RGB, for a format
// with one palette for all its frames.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux_host/picture/picture_scaler.h"
#include "linux_host/recording/libav_output.h"
#include "pc/picture.h"
#include "pc/rom.h"

struct SwsContext;

namespace host {

class VideoFrames {
 public:
  virtual ~VideoFrames() = default;
  virtual FrameFormat format() const = 0;
  // Writes `picture` into `frame`, which holds the frame before.
  virtual void Fill(const pc::Picture& picture, const pc::Rom& rom, AVFrame& frame) = 0;
};

class ScaledFrames final : public VideoFrames {
 public:
  // Frames of `size`, or nothing with the reason in `error`.
  static std::unique_ptr<ScaledFrames> Make(Size size, std::string& error);
  ~ScaledFrames() override;

  FrameFormat format() const override;
  void Fill(const pc::Picture& picture, const pc::Rom& rom, AVFrame& frame) override;

 private:
  ScaledFrames(Size size, SwsContext* converter) : size_(size), converter_(converter) {}
  // The rows of `image` that differ from the last frame's (all of them when its
  // size changed).
  RowSet ChangedRows(const pc::IndexedImage& image);

  Size size_;
  SwsContext* converter_;
  PictureScaler scaler_;
  std::vector<std::uint32_t> scaled_;   // 0xAARRGGBB, the frame size
  std::vector<std::uint8_t> previous_;  // the last frame's indices, for the rows that changed
};

class RgbFrames final : public VideoFrames {
 public:
  FrameFormat format() const override;
  void Fill(const pc::Picture& picture, const pc::Rom& rom, AVFrame& frame) override;
};

}  // namespace host
