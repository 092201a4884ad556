// A video file written through libavformat and libavcodec: the muxer and its
// file, one encoder and its stream, the frame it takes and the packets it gives.
// Every frame is one refresh period long, 25,175,000 / 359,200 frames a second,
// so that the last frame has a length too; the pixel shape makes the picture
// 4:3 at any frame size. What differs between formats is data (VideoCodec) and
// the frames' pixels (FrameFormat).
#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
}

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "linux_host/picture/geometry.h"

struct AVFrame;

namespace host {

struct LibavOption {
  const char* key;
  const char* value;
};

// A format as libav makes it.
struct VideoCodec {
  const char* muxer;                     // libavformat's name
  const char* encoder;                   // libavcodec's name
  std::span<const LibavOption> options;  // the encoder's, in this order
  bool threaded = false;                 // then "threads": half the cores, at most eight
  int keyframe_interval = 0;             // frames; 0 leaves it to the encoder
  std::span<const LibavOption> muxer_options;
};

// The frames' size and pixels, with the colours' tags for YUV.
struct FrameFormat {
  Size size;
  AVPixelFormat pixels = AV_PIX_FMT_NONE;
  AVColorSpace colorspace = AVCOL_SPC_UNSPECIFIED;
  AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
};

// libav's message for an error code.
std::string LibavError(int code);

class LibavOutput {
 public:
  // The file at `path`, its header written and ready for frames, or nothing
  // with the reason in `error`.
  static std::unique_ptr<LibavOutput> Open(const VideoCodec& codec, const FrameFormat& format,
                                           const std::string& path, std::string& error);
  ~LibavOutput();

  // The frame to fill with the next picture, once it may be written to.
  AVFrame* WritableFrame(std::optional<std::string>& error);
  // Encodes the frame at `position` in refresh periods from the start.
  std::optional<std::string> Send(std::int64_t position);
  // Encodes what the encoder holds back, writes the end and closes the file.
  std::optional<std::string> Finish();

  struct State;

 private:
  explicit LibavOutput(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace host
