#include "linux_host/recording/libav_output.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <thread>

#include "linux_host/recording/recording_timeline.h"

namespace host {

std::string LibavError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = "";
  av_strerror(code, text, sizeof text);
  return text;
}

struct LibavOutput::State {
  AVFormatContext* muxer = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  bool file_open = false;

  ~State() {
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
      if (received < 0) return "encoding failed: " + LibavError(received);
      packet->duration = 1;
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      const int written = av_interleaved_write_frame(muxer, packet);
      if (written < 0) return LibavError(written);
    }
  }

  std::optional<std::string> Send(AVFrame* input) {
    const int sent = avcodec_send_frame(codec, input);
    if (sent < 0) return "encoding failed: " + LibavError(sent);
    return Drain();
  }
};

namespace {

// The encoder's options for `codec`. The encoders wait on each other's frames
// more than they work beyond about eight threads.
AVDictionary* EncoderOptions(const VideoCodec& codec) {
  AVDictionary* options = nullptr;
  for (const LibavOption& option : codec.options)
    av_dict_set(&options, option.key, option.value, 0);
  if (codec.threaded) {
    const std::string threads =
        std::to_string(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u));
    av_dict_set(&options, "threads", threads.c_str(), 0);
  }
  return options;
}

}  // namespace

std::unique_ptr<LibavOutput> LibavOutput::Open(const VideoCodec& codec, const FrameFormat& format,
                                               const std::string& path, std::string& error) {
  // The reason for a failure comes back in one line; libav's own log would add more.
  av_log_set_level(AV_LOG_QUIET);
  auto state = std::make_unique<State>();
  int result = avformat_alloc_output_context2(&state->muxer, nullptr, codec.muxer, path.c_str());
  if (result < 0) {
    error = "cannot make a " + std::string(codec.muxer) + " file: " + LibavError(result);
    return nullptr;
  }
  const AVCodec* encoder = avcodec_find_encoder_by_name(codec.encoder);
  if (encoder == nullptr) {
    error = "this libavcodec has no " + std::string(codec.encoder) + " encoder";
    return nullptr;
  }
  state->stream = avformat_new_stream(state->muxer, nullptr);
  state->codec = avcodec_alloc_context3(encoder);
  state->frame = av_frame_alloc();
  state->packet = av_packet_alloc();
  if (state->stream == nullptr || state->codec == nullptr || state->frame == nullptr ||
      state->packet == nullptr) {
    error = "out of memory";
    return nullptr;
  }
  AVCodecContext* context = state->codec;
  const Size size = format.size;
  context->width = size.width;
  context->height = size.height;
  context->pix_fmt = format.pixels;
  context->time_base = AVRational{static_cast<int>(kFramesPerSecondDenominator),
                                  static_cast<int>(kFramesPerSecondNumerator)};
  context->framerate = AVRational{static_cast<int>(kFramesPerSecondNumerator),
                                  static_cast<int>(kFramesPerSecondDenominator)};
  // Pixels as wide as make the whole picture 4:3.
  av_reduce(&context->sample_aspect_ratio.num, &context->sample_aspect_ratio.den, 4LL * size.height,
            3LL * size.width, 1 << 16);
  context->colorspace = format.colorspace;
  context->color_range = format.range;
  if (codec.keyframe_interval > 0) context->gop_size = codec.keyframe_interval;
  if ((state->muxer->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  AVDictionary* options = EncoderOptions(codec);
  result = avcodec_open2(context, encoder, &options);
  av_dict_free(&options);
  if (result < 0) {
    error = "cannot start the " + std::string(codec.encoder) + " encoder: " + LibavError(result);
    return nullptr;
  }
  result = avcodec_parameters_from_context(state->stream->codecpar, context);
  if (result < 0) {
    error = LibavError(result);
    return nullptr;
  }
  state->stream->time_base = context->time_base;
  state->stream->avg_frame_rate = context->framerate;
  state->stream->r_frame_rate = context->framerate;
  state->stream->sample_aspect_ratio = context->sample_aspect_ratio;

  state->frame->format = context->pix_fmt;
  state->frame->width = size.width;
  state->frame->height = size.height;
  result = av_frame_get_buffer(state->frame, 0);
  if (result < 0) {
    error = LibavError(result);
    return nullptr;
  }
  result = avio_open(&state->muxer->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) {
    error = LibavError(result);
    return nullptr;
  }
  state->file_open = true;
  AVDictionary* muxer_options = nullptr;
  for (const LibavOption& option : codec.muxer_options) {
    av_dict_set(&muxer_options, option.key, option.value, 0);
  }
  result = avformat_write_header(state->muxer, &muxer_options);
  av_dict_free(&muxer_options);
  if (result < 0) {
    error = LibavError(result);
    return nullptr;
  }
  return std::unique_ptr<LibavOutput>(new LibavOutput(std::move(state)));
}

LibavOutput::LibavOutput(std::unique_ptr<State> state) : state_(std::move(state)) {}

LibavOutput::~LibavOutput() = default;

AVFrame* LibavOutput::WritableFrame(std::optional<std::string>& error) {
  const int made_writable = av_frame_make_writable(state_->frame);
  if (made_writable < 0) {
    error = LibavError(made_writable);
    return nullptr;
  }
  return state_->frame;
}

std::optional<std::string> LibavOutput::Send(std::int64_t position) {
  state_->frame->pts = position;
  return state_->Send(state_->frame);
}

std::optional<std::string> LibavOutput::Finish() {
  if (auto error = state_->Send(nullptr)) return error;
  const int trailer = av_write_trailer(state_->muxer);
  if (trailer < 0) return LibavError(trailer);
  state_->file_open = false;
  const int closed = avio_closep(&state_->muxer->pb);
  if (closed < 0) return LibavError(closed);
  return std::nullopt;
}

}  // namespace host
