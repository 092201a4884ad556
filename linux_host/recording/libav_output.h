// Video files written through libavformat and libavcodec. A LibavEncoder is one
// encoder: the frame it takes and the packets it gives. A LibavMuxer is the
// file with its one stream, which takes the packets in order. LibavOutput is
// one of each, for a file made by one encoder. Every frame is one refresh
// period long, 25,175,000 / 359,200 frames a second, so that the last frame has
// a length too; the pixel shape makes the picture 4:3 at any frame size. What
// differs between formats is data (VideoCodec) and the frames' pixels
// (FrameFormat).
#pragma once

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "linux_host/picture/geometry.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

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

// Takes an encoder's packets, one frame long each, in its time base; the error,
// if one could not be taken.
using PacketSink = std::function<std::optional<std::string>(AVPacket& packet)>;

class LibavEncoder {
 public:
  // The encoder, open, with `threads` threads (0: as VideoCodec says), or
  // nothing with the reason in `error`. `global_header`: the muxer wants the
  // codec's headers once, not in the stream.
  static std::unique_ptr<LibavEncoder> Open(const VideoCodec& codec, const FrameFormat& format,
                                            int threads, bool global_header, std::string& error);
  ~LibavEncoder();

  const AVCodecContext& context() const { return *context_; }
  // The frame to fill with the next picture, once it may be written to.
  AVFrame* WritableFrame(std::optional<std::string>& error);
  // Encodes the frame at `position` in refresh periods from the start.
  std::optional<std::string> Send(std::int64_t position, const PacketSink& sink);
  // Encodes what the encoder holds back.
  std::optional<std::string> Flush(const PacketSink& sink);

 private:
  LibavEncoder() = default;
  std::optional<std::string> Drain(const PacketSink& sink);

  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
};

class LibavMuxer {
 public:
  // The file at `path` with one stream of `encoder`'s kind, its header
  // written, or nothing with the reason in `error`.
  static std::unique_ptr<LibavMuxer> Open(const VideoCodec& codec, const LibavEncoder& encoder,
                                          const std::string& path, std::string& error);
  // Whether the muxer wants the codec's headers once (LibavEncoder::Open).
  static bool WantsGlobalHeader(const VideoCodec& codec);
  ~LibavMuxer();

  // Writes a packet of an encoder opened like the one the muxer was.
  std::optional<std::string> Write(AVPacket& packet);
  // Writes the end and closes the file.
  std::optional<std::string> Finish();

 private:
  LibavMuxer() = default;

  AVFormatContext* muxer_ = nullptr;
  AVStream* stream_ = nullptr;
  AVRational codec_time_base_{1, 1};
  bool file_open_ = false;
};

class LibavOutput {
 public:
  // The file at `path`, its header written and ready for frames, or nothing
  // with the reason in `error`.
  static std::unique_ptr<LibavOutput> Open(const VideoCodec& codec, const FrameFormat& format,
                                           const std::string& path, std::string& error);

  AVFrame* WritableFrame(std::optional<std::string>& error) {
    return encoder_->WritableFrame(error);
  }
  // Encodes the frame at `position` in refresh periods from the start.
  std::optional<std::string> Send(std::int64_t position);
  // Encodes what the encoder holds back, writes the end and closes the file.
  std::optional<std::string> Finish();

 private:
  LibavOutput(std::unique_ptr<LibavEncoder> encoder, std::unique_ptr<LibavMuxer> muxer);

  std::unique_ptr<LibavEncoder> encoder_;
  std::unique_ptr<LibavMuxer> muxer_;
  PacketSink sink_;
};

}  // namespace host
