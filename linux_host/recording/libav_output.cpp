/*
 * Encodes frames with libavcodec and writes the packets to a file with libavformat. LibavEncoder
 * owns the codec context and one reused frame, LibavMuxer owns the file, and LibavOutput joins
 * them with a sink that passes each packet from Drain to Write. The encoder is opened first,
 * because the muxer copies its parameters. For each picture the caller fills the writable frame
 * and then sends it with its position; Finish flushes the encoder before the file is completed.
 */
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

namespace {

// The encoder's options for `codec`. The encoders wait on each other's frames
// more than they work beyond about eight threads.
AVDictionary* EncoderOptions(const VideoCodec& codec, int threads) {
  AVDictionary* options = nullptr;
  for (const LibavOption& option : codec.options)
    av_dict_set(&options, option.key, option.value, 0);
  // A count given by the caller is used as it is. With 0, a threaded codec gets half the hardware
  // threads, between 1 and 8: 12 give 6, 32 give 8, and an unknown count, reported as 0, gives 1.
  // Other codecs keep their default.
  if (threads == 0 && codec.threaded) {
    threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u));
  }
  if (threads > 0) av_dict_set(&options, "threads", std::to_string(threads).c_str(), 0);
  return options;
}

}  // namespace

// Returns null with `error` set on failure; the half-built object then frees what it holds. The
// context's fields and flags must be set before avcodec_open2, which reads them. The pixel shape
// is 4 x height to 3 x width: 320 x 200 gives 800:960, or 5:6.
std::unique_ptr<LibavEncoder> LibavEncoder::Open(const VideoCodec& codec, const FrameFormat& format,
                                                 int threads, bool global_header,
                                                 std::string& error) {
  // The reason for a failure comes back in one line; libav's own log would add more.
  av_log_set_level(AV_LOG_QUIET);
  const AVCodec* encoder = avcodec_find_encoder_by_name(codec.encoder);
  if (encoder == nullptr) {
    error = "this libavcodec has no " + std::string(codec.encoder) + " encoder";
    return nullptr;
  }
  std::unique_ptr<LibavEncoder> made(new LibavEncoder);
  made->context_ = avcodec_alloc_context3(encoder);
  made->frame_ = av_frame_alloc();
  made->packet_ = av_packet_alloc();
  if (made->context_ == nullptr || made->frame_ == nullptr || made->packet_ == nullptr) {
    error = "out of memory";
    return nullptr;
  }
  AVCodecContext* context = made->context_;
  const Size size = format.size;
  context->width = size.width;
  context->height = size.height;
  context->pix_fmt = format.pixels;
  // One tick is one frame, so the position given to Send is a frame number and not a time.
  context->time_base = AVRational{static_cast<int>(kFramesPerSecondDenominator),
                                  static_cast<int>(kFramesPerSecondNumerator)};
  context->framerate = AVRational{static_cast<int>(kFramesPerSecondNumerator),
                                  static_cast<int>(kFramesPerSecondDenominator)};
  // Pixels as wide as make the whole picture 4:3.
  av_reduce(&context->sample_aspect_ratio.num, &context->sample_aspect_ratio.den, 4LL * size.height,
            3LL * size.width, 1 << 16);
  context->colorspace = format.colorspace;
  context->color_range = format.range;
  // Zero or less keeps the encoder's own interval.
  if (codec.keyframe_interval > 0) context->gop_size = codec.keyframe_interval;
  // Puts the codec's headers into the context's extradata, where the muxer finds them, and not
  // into the packets.
  if (global_header) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = EncoderOptions(codec, threads);
  const int opened = avcodec_open2(context, encoder, &options);
  // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed on success
  // and failure alike.
  av_dict_free(&options);
  if (opened < 0) {
    error = "cannot start the " + std::string(codec.encoder) + " encoder: " + LibavError(opened);
    return nullptr;
  }
  // av_frame_get_buffer works out the plane sizes from these three fields, so they come first.
  made->frame_->format = context->pix_fmt;
  made->frame_->width = size.width;
  made->frame_->height = size.height;
  const int allocated = av_frame_get_buffer(made->frame_, 0);
  if (allocated < 0) {
    error = LibavError(allocated);
    return nullptr;
  }
  return made;
}

LibavEncoder::~LibavEncoder() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&context_);
}

// To be called before each picture is drawn. The encoder may still hold the buffer of an earlier
// Send; the frame then gets a buffer of its own, so drawing does not alter a picture waiting to be
// encoded.
AVFrame* LibavEncoder::WritableFrame(std::optional<std::string>& error) {
  const int made_writable = av_frame_make_writable(frame_);
  if (made_writable < 0) {
    error = LibavError(made_writable);
    return nullptr;
  }
  return frame_;
}

std::optional<std::string> LibavEncoder::Send(std::int64_t position, const PacketSink& sink) {
  frame_->pts = position;
  const int sent = avcodec_send_frame(context_, frame_);
  if (sent < 0) return "encoding failed: " + LibavError(sent);
  // Emptying the encoder after each frame keeps it ready to accept the next one.
  return Drain(sink);
}

// A null frame tells the encoder that the input has ended, and it then gives out the packets it
// held back. No Send may follow.
std::optional<std::string> LibavEncoder::Flush(const PacketSink& sink) {
  const int sent = avcodec_send_frame(context_, nullptr);
  if (sent < 0) return "encoding failed: " + LibavError(sent);
  return Drain(sink);
}

// One frame may yield no packet or several. EAGAIN means the encoder wants more input, and EOF
// that a flush is complete; both end the loop without an error.
std::optional<std::string> LibavEncoder::Drain(const PacketSink& sink) {
  while (true) {
    const int received = avcodec_receive_packet(context_, packet_);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return std::nullopt;
    if (received < 0) return "encoding failed: " + LibavError(received);
    // One tick of the codec's time base, set before the sink runs because Write rescales it
    // together with the timestamps.
    packet_->duration = 1;
    std::optional<std::string> error = sink(*packet_);
    // Comes before the error check, so the packet's data is released on that path too.
    av_packet_unref(packet_);
    if (error) return error;
  }
}

// Looks the muxer up by name, because the answer is needed before the encoder opens and so before
// a LibavMuxer exists. An unknown name gives false here and fails later in LibavMuxer::Open.
bool LibavMuxer::WantsGlobalHeader(const VideoCodec& codec) {
  const AVOutputFormat* format = av_guess_format(codec.muxer, nullptr, nullptr);
  return format != nullptr && (format->flags & AVFMT_GLOBALHEADER) != 0;
}

std::unique_ptr<LibavMuxer> LibavMuxer::Open(const VideoCodec& codec, const LibavEncoder& encoder,
                                             const std::string& path, std::string& error) {
  std::unique_ptr<LibavMuxer> made(new LibavMuxer);
  int result = avformat_alloc_output_context2(&made->muxer_, nullptr, codec.muxer, path.c_str());
  if (result < 0) {
    error = "cannot make a " + std::string(codec.muxer) + " file: " + LibavError(result);
    return nullptr;
  }
  made->stream_ = avformat_new_stream(made->muxer_, nullptr);
  if (made->stream_ == nullptr) {
    error = "out of memory";
    return nullptr;
  }
  const AVCodecContext& context = encoder.context();
  result = avcodec_parameters_from_context(made->stream_->codecpar, &context);
  if (result < 0) {
    error = LibavError(result);
    return nullptr;
  }
  // Kept separately, because avformat_write_header may replace the stream's time base with one
  // that suits the container.
  made->codec_time_base_ = context.time_base;
  made->stream_->time_base = context.time_base;
  made->stream_->avg_frame_rate = context.framerate;
  made->stream_->r_frame_rate = context.framerate;
  made->stream_->sample_aspect_ratio = context.sample_aspect_ratio;
  result = avio_open(&made->muxer_->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) {
    error = LibavError(result);
    return nullptr;
  }
  // Tells the destructor that there is a file to close; the earlier returns leave it unset.
  made->file_open_ = true;
  AVDictionary* muxer_options = nullptr;
  for (const LibavOption& option : codec.muxer_options) {
    av_dict_set(&muxer_options, option.key, option.value, 0);
  }
  result = avformat_write_header(made->muxer_, &muxer_options);
  av_dict_free(&muxer_options);
  if (result < 0) {
    error = LibavError(result);
    return nullptr;
  }
  return made;
}

// Closes the file only if Finish did not get that far, in which case it has no complete trailer.
// pb belongs to the context and so must be closed first.
LibavMuxer::~LibavMuxer() {
  if (file_open_) avio_closep(&muxer_->pb);
  avformat_free_context(muxer_);
}

// Converts from the codec's ticks to the stream's. With ticks of 1/50 s and 1/1000 s, for example,
// timestamp 3 would become 60.
std::optional<std::string> LibavMuxer::Write(AVPacket& packet) {
  av_packet_rescale_ts(&packet, codec_time_base_, stream_->time_base);
  packet.stream_index = stream_->index;
  const int written = av_interleaved_write_frame(muxer_, &packet);
  if (written < 0) return LibavError(written);
  return std::nullopt;
}

std::optional<std::string> LibavMuxer::Finish() {
  const int trailer = av_write_trailer(muxer_);
  if (trailer < 0) return LibavError(trailer);
  // Cleared after the trailer succeeds; if it fails, the destructor still closes the file.
  file_open_ = false;
  const int closed = avio_closep(&muxer_->pb);
  if (closed < 0) return LibavError(closed);
  return std::nullopt;
}

std::unique_ptr<LibavOutput> LibavOutput::Open(const VideoCodec& codec, const FrameFormat& format,
                                               const std::string& path, std::string& error) {
  // The 0 leaves the thread count to EncoderOptions.
  std::unique_ptr<LibavEncoder> encoder =
      LibavEncoder::Open(codec, format, 0, LibavMuxer::WantsGlobalHeader(codec), error);
  if (!encoder) return nullptr;
  std::unique_ptr<LibavMuxer> muxer = LibavMuxer::Open(codec, *encoder, path, error);
  if (!muxer) return nullptr;
  return std::unique_ptr<LibavOutput>(new LibavOutput(std::move(encoder), std::move(muxer)));
}

// The sink captures `this`, so the object must stay at its address; Open hands it out by pointer.
LibavOutput::LibavOutput(std::unique_ptr<LibavEncoder> encoder, std::unique_ptr<LibavMuxer> muxer)
    : encoder_(std::move(encoder)),
      muxer_(std::move(muxer)),
      sink_([this](AVPacket& packet) { return muxer_->Write(packet); }) {}

std::optional<std::string> LibavOutput::Send(std::int64_t position) {
  return encoder_->Send(position, sink_);
}

std::optional<std::string> LibavOutput::Finish() {
  // The packets held back must reach the file before the trailer is written.
  if (auto error = encoder_->Flush(sink_)) return error;
  return muxer_->Finish();
}

}  // namespace host
