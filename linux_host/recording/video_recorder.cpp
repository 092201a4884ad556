#include "linux_host/recording/video_recorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "linux_host/picture/picture_scaler.h"
#include "linux_host/recording/recording_picture.h"
#include "linux_host/recording/recording_timeline.h"
#include "pc/picture_render.h"

namespace host {
namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = "";
  av_strerror(code, text, sizeof text);
  return text;
}

struct Codec {
  const char* muxer;
  const char* encoder;
  AVPixelFormat pixels;
};

Codec CodecFor(RecordingFormat format) {
  switch (format) {
    case RecordingFormat::kMp4:
      return {"mp4", "libx264", AV_PIX_FMT_YUV420P};
    case RecordingFormat::kWebm:
      return {"webm", "libvpx-vp9", AV_PIX_FMT_YUV420P};
    default:
      return {"apng", "apng", AV_PIX_FMT_RGB24};
  }
}

// Fast settings that keep the sharp pixels: the frames change little, so a
// good quality costs little size. The encoders wait on each other's frames more
// than they work beyond about eight threads.
void SetEncoderOptions(RecordingFormat format, AVDictionary** options) {
  const std::string threads =
      std::to_string(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u));
  if (format == RecordingFormat::kMp4) {
    av_dict_set(options, "preset", "veryfast", 0);
    av_dict_set(options, "crf", "18", 0);
    // Without B-frames and look-ahead the frame threads need not wait for the
    // future; macroblock-tree rate control, scene cuts and weighted prediction
    // would each analyse every frame at half size first.
    av_dict_set(options, "x264-params", "mbtree=0:bframes=0:rc-lookahead=0:scenecut=0:weightp=0",
                0);
    av_dict_set(options, "threads", threads.c_str(), 0);
  } else if (format == RecordingFormat::kWebm) {
    av_dict_set(options, "deadline", "realtime", 0);
    av_dict_set(options, "cpu-used", "8", 0);
    av_dict_set(options, "row-mt", "1", 0);
    av_dict_set(options, "tile-columns", "2", 0);
    av_dict_set(options, "crf", "24", 0);
    av_dict_set(options, "b", "0", 0);
    av_dict_set(options, "threads", threads.c_str(), 0);
  } else {
    // Most of a frame stays as it was; the fastest deflate keeps up with the run.
    av_dict_set(options, "compression_level", "1", 0);
  }
}

}  // namespace

struct VideoEncoder::State {
  RecordingFormat format{};
  AVFormatContext* muxer = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* converter = nullptr;
  bool file_open = false;

  PictureScaler scaler;
  std::vector<std::uint32_t> scaled;   // 0xAARRGGBB, the output size
  std::vector<std::uint8_t> previous;  // the last frame's indices, for the rows that changed

  ~State() {
    sws_freeContext(converter);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (file_open) avio_closep(&muxer->pb);
    avformat_free_context(muxer);
  }

  // Hands the encoder's finished packets to the muxer, each one frame long.
  std::optional<std::string> Drain() {
    while (true) {
      const int received = avcodec_receive_packet(codec, packet);
      if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return std::nullopt;
      if (received < 0) return "encoding failed: " + AvError(received);
      packet->duration = 1;
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      const int written = av_interleaved_write_frame(muxer, packet);
      if (written < 0) return AvError(written);
    }
  }

  std::optional<std::string> Send(AVFrame* input) {
    const int sent = avcodec_send_frame(codec, input);
    if (sent < 0) return "encoding failed: " + AvError(sent);
    return Drain();
  }

  // The rows of `image` that differ from the last frame's (all of them when its
  // size changed).
  RowSet ChangedRows(const pc::IndexedImage& image) {
    RowSet changed;
    const bool same_size = previous.size() == image.pixels.size();
    for (int y = 0; y < image.height; ++y) {
      const std::size_t start = static_cast<std::size_t>(y) * image.width;
      if (!same_size || std::memcmp(&image.pixels[start], &previous[start], image.width) != 0) {
        changed.set(y);
      }
    }
    previous = image.pixels;
    return changed;
  }

  // The frame's pixels for `picture`.
  std::optional<std::string> Fill(const pc::Picture& picture, const pc::Rom& rom) {
    const int made_writable = av_frame_make_writable(frame);
    if (made_writable < 0) return AvError(made_writable);
    if (format == RecordingFormat::kApng) {
      const pc::IndexedImage image = RenderRecordingPicture(picture, rom);
      for (int y = 0; y < image.height; ++y) {
        std::uint8_t* out = frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0];
        const std::uint8_t* in = image.pixels.data() + static_cast<std::size_t>(y) * image.width;
        for (int x = 0; x < image.width; ++x) {
          const std::uint8_t* colour = &image.palette[in[x] * 3];
          out[x * 3] = colour[0];
          out[x * 3 + 1] = colour[1];
          out[x * 3 + 2] = colour[2];
        }
      }
      return std::nullopt;
    }
    const pc::IndexedImage image = pc::RenderPicture(picture, rom);
    const RowSet changed = ChangedRows(image);
    scaled.resize(static_cast<std::size_t>(codec->width) * codec->height);
    const RowSpan rows = scaler.Scale(
        PictureView{Size{image.width, image.height}, image.pixels.data(), &image.palette}, changed,
        false, Size{codec->width, codec->height}, reinterpret_cast<std::uint8_t*>(scaled.data()),
        codec->width * static_cast<std::ptrdiff_t>(sizeof(std::uint32_t)));
    if (rows.empty()) return std::nullopt;
    // 4:2:0 chroma covers rows in pairs: convert from an even row.
    const int first = rows.first & ~1;
    const int end = std::min(codec->height, (rows.end + 1) & ~1);
    const std::uint8_t* source[1] = {reinterpret_cast<const std::uint8_t*>(
        scaled.data() + static_cast<std::size_t>(first) * codec->width)};
    const int source_stride[1] = {codec->width * 4};
    std::uint8_t* planes[3];
    for (int plane = 0; plane < 3; ++plane) {
      const int row = plane == 0 ? first : first / 2;
      planes[plane] =
          frame->data[plane] + static_cast<std::ptrdiff_t>(row) * frame->linesize[plane];
    }
    // Each slice is converted on its own, as if it were the top of a picture.
    sws_scale(converter, source, source_stride, 0, end - first, planes, frame->linesize);
    return std::nullopt;
  }
};

std::unique_ptr<VideoEncoder> VideoEncoder::Open(RecordingFormat format, const std::string& path,
                                                 int width, int height, std::string& error) {
  // The reason for a failure comes back in one line; libav's own log would add more.
  av_log_set_level(AV_LOG_QUIET);
  auto state = std::make_unique<State>();
  state->format = format;
  const Codec codec_names = CodecFor(format);
  if (format == RecordingFormat::kApng) {
    width = kRecordingWidth;
    height = kRecordingHeight;
  }
  int result =
      avformat_alloc_output_context2(&state->muxer, nullptr, codec_names.muxer, path.c_str());
  if (result < 0) {
    error = "cannot make a " + std::string(codec_names.muxer) + " file: " + AvError(result);
    return nullptr;
  }
  const AVCodec* codec = avcodec_find_encoder_by_name(codec_names.encoder);
  if (codec == nullptr) {
    error = "this libavcodec has no " + std::string(codec_names.encoder) + " encoder";
    return nullptr;
  }
  state->stream = avformat_new_stream(state->muxer, nullptr);
  state->codec = avcodec_alloc_context3(codec);
  state->frame = av_frame_alloc();
  state->packet = av_packet_alloc();
  if (state->stream == nullptr || state->codec == nullptr || state->frame == nullptr ||
      state->packet == nullptr) {
    error = "out of memory";
    return nullptr;
  }
  AVCodecContext* context = state->codec;
  context->width = width;
  context->height = height;
  context->pix_fmt = codec_names.pixels;
  context->time_base = AVRational{static_cast<int>(kFramesPerSecondDenominator),
                                  static_cast<int>(kFramesPerSecondNumerator)};
  context->framerate = AVRational{static_cast<int>(kFramesPerSecondNumerator),
                                  static_cast<int>(kFramesPerSecondDenominator)};
  // Pixels as wide as make the whole picture 4:3.
  av_reduce(&context->sample_aspect_ratio.num, &context->sample_aspect_ratio.den, 4LL * height,
            3LL * width, 1 << 16);
  if (codec_names.pixels == AV_PIX_FMT_YUV420P) {
    context->colorspace = AVCOL_SPC_SMPTE170M;
    context->color_range = AVCOL_RANGE_MPEG;
    context->gop_size = 10 * 70;
  }
  if ((state->muxer->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  AVDictionary* options = nullptr;
  SetEncoderOptions(format, &options);
  result = avcodec_open2(context, codec, &options);
  av_dict_free(&options);
  if (result < 0) {
    error = "cannot start the " + std::string(codec_names.encoder) + " encoder: " + AvError(result);
    return nullptr;
  }
  result = avcodec_parameters_from_context(state->stream->codecpar, context);
  if (result < 0) {
    error = AvError(result);
    return nullptr;
  }
  state->stream->time_base = context->time_base;
  state->stream->avg_frame_rate = context->framerate;
  state->stream->r_frame_rate = context->framerate;
  state->stream->sample_aspect_ratio = context->sample_aspect_ratio;

  state->frame->format = context->pix_fmt;
  state->frame->width = width;
  state->frame->height = height;
  result = av_frame_get_buffer(state->frame, 0);
  if (result < 0) {
    error = AvError(result);
    return nullptr;
  }
  if (codec_names.pixels == AV_PIX_FMT_YUV420P) {
    state->converter = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height,
                                      AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    if (state->converter == nullptr) {
      error = "cannot convert to YUV 4:2:0";
      return nullptr;
    }
  }
  result = avio_open(&state->muxer->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) {
    error = AvError(result);
    return nullptr;
  }
  state->file_open = true;
  AVDictionary* muxer_options = nullptr;
  // APNG: play again and again, as the GIF does.
  if (format == RecordingFormat::kApng) av_dict_set(&muxer_options, "plays", "0", 0);
  result = avformat_write_header(state->muxer, &muxer_options);
  av_dict_free(&muxer_options);
  if (result < 0) {
    error = AvError(result);
    return nullptr;
  }
  return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(state)));
}

VideoEncoder::VideoEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}

VideoEncoder::~VideoEncoder() = default;

bool VideoEncoder::Wants(const RecordingMoment& /*moment*/) const {
  return true;
}

std::optional<std::string> VideoEncoder::Add(const pc::Picture& picture, const pc::Rom& rom,
                                             const RecordingMoment& moment) {
  if (auto error = state_->Fill(picture, rom)) return error;
  state_->frame->pts = static_cast<std::int64_t>(moment.position);
  return state_->Send(state_->frame);
}

std::optional<std::string> VideoEncoder::Finish(std::uint64_t /*end*/) {
  if (auto error = state_->Send(nullptr)) return error;
  const int trailer = av_write_trailer(state_->muxer);
  if (trailer < 0) return AvError(trailer);
  state_->file_open = false;
  const int closed = avio_closep(&state_->muxer->pb);
  if (closed < 0) return AvError(closed);
  return std::nullopt;
}

}  // namespace host
