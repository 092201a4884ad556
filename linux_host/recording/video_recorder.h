// .mp4 (H.264), .webm (VP9) and .apng recordings: one frame for every retrace
// start (libav_output.h). The videos are made at --record-size, scaled as the
// window scales; APNG keeps the intro's 320 x 200 frames in RGB, as it has one
// palette for all frames (video_frames.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "linux_host/recording/libav_output.h"
#include "linux_host/recording/recording_encoder.h"
#include "linux_host/recording/video_frames.h"

namespace host {

class VideoEncoder final : public RecordingEncoder {
 public:
  // The encoder, ready for frames, or nothing with the reason in `error`.
  static std::unique_ptr<VideoEncoder> Open(const VideoCodec& codec,
                                            std::unique_ptr<VideoFrames> frames,
                                            const std::string& path, std::string& error);

  bool Wants(const RecordingMoment& moment) const override;
  std::optional<std::string> Add(const pc::Picture& picture, const pc::Rom& rom,
                                 const RecordingMoment& moment) override;
  std::optional<std::string> Finish(std::uint64_t end) override;

 private:
  VideoEncoder(std::unique_ptr<VideoFrames> frames, std::unique_ptr<LibavOutput> output)
      : frames_(std::move(frames)), output_(std::move(output)) {}

  std::unique_ptr<VideoFrames> frames_;
  std::unique_ptr<LibavOutput> output_;
};

// The rows' encoders.
std::unique_ptr<RecordingEncoder> StartMp4Encoder(const EncoderStart& start, std::string& error);
std::unique_ptr<RecordingEncoder> StartWebmEncoder(const EncoderStart& start, std::string& error);
std::unique_ptr<RecordingEncoder> StartApngEncoder(const EncoderStart& start, std::string& error);

}  // namespace host
