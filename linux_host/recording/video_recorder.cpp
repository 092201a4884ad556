#include "linux_host/recording/video_recorder.h"

#include "linux_host/recording/video_pieces.h"

namespace host {
namespace {

// Fast settings that keep the sharp pixels: the frames change little, so a
// good quality costs little size.
constexpr LibavOption kH264Options[] = {
    {"preset", "veryfast"},
    {"crf", "18"},
    // Without B-frames and look-ahead the frame threads need not wait for the
    // future; macroblock-tree rate control, scene cuts and weighted prediction
    // would each analyse every frame at half size first.
    {"x264-params", "mbtree=0:bframes=0:rc-lookahead=0:scenecut=0:weightp=0"},
};
// The fastest VP9 settings; the picture is mostly still, so that a static
// threshold and no adaptive quantisation cost no quality and much time.
// Without look-ahead an encoder holds a third less memory.
constexpr LibavOption kVp9Options[] = {
    {"deadline", "realtime"},   {"cpu-used", "8"}, {"row-mt", "1"},
    {"tile-columns", "2"},      {"crf", "24"},     {"b", "0"},
    {"tune-content", "screen"}, {"aq-mode", "0"},  {"static-thresh", "1000000"},
    {"rc_lookahead", "0"},
};
// The index at the front, so that a player can start before the whole file is there.
constexpr LibavOption kMp4MuxerOptions[] = {{"movflags", "+faststart"}};

// A key frame every ten seconds.
constexpr int kVideoKeyframeInterval = 10 * 70;

constexpr VideoCodec kMp4{.muxer = "mp4",
                          .encoder = "libx264",
                          .options = kH264Options,
                          .threaded = true,
                          .keyframe_interval = kVideoKeyframeInterval,
                          .muxer_options = kMp4MuxerOptions};
// Made in pieces, each of which starts with a key frame (video_pieces.h).
constexpr VideoCodec kWebm{.muxer = "webm",
                           .encoder = "libvpx-vp9",
                           .options = kVp9Options,
                           .keyframe_interval = kVideoKeyframeInterval};

std::unique_ptr<RecordingEncoder> StartScaled(const VideoCodec& codec, const EncoderStart& start,
                                              std::string& error) {
  std::unique_ptr<ScaledFrames> frames =
      ScaledFrames::Make(Size{start.settings.width, start.settings.height}, error);
  if (!frames) return nullptr;
  return VideoEncoder::Open(codec, std::move(frames), start.path, error);
}

}  // namespace

std::unique_ptr<VideoEncoder> VideoEncoder::Open(const VideoCodec& codec,
                                                 std::unique_ptr<VideoFrames> frames,
                                                 const std::string& path, std::string& error) {
  std::unique_ptr<LibavOutput> output = LibavOutput::Open(codec, frames->format(), path, error);
  if (!output) return nullptr;
  return std::unique_ptr<VideoEncoder>(new VideoEncoder(std::move(frames), std::move(output)));
}

bool VideoEncoder::Wants(const RecordingMoment& moment) const {
  return !moment.again;
}

std::optional<std::string> VideoEncoder::Add(const pc::Picture& picture, const pc::Rom& rom,
                                             const RecordingMoment& moment) {
  std::optional<std::string> error;
  AVFrame* frame = output_->WritableFrame(error);
  if (frame == nullptr) return error;
  frames_->Fill(picture, rom, *frame);
  return output_->Send(static_cast<std::int64_t>(moment.position));
}

std::optional<std::string> VideoEncoder::Finish(std::uint64_t /*end*/) {
  return output_->Finish();
}

std::unique_ptr<RecordingEncoder> StartMp4Encoder(const EncoderStart& start, std::string& error) {
  return StartScaled(kMp4, start, error);
}

std::unique_ptr<RecordingEncoder> StartWebmEncoder(const EncoderStart& start, std::string& error) {
  return PiecewiseEncoder::Open(kWebm, Size{start.settings.width, start.settings.height},
                                start.path, error);
}

}  // namespace host
