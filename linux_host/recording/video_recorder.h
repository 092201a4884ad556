// .mp4 (H.264), .webm (VP9) and .apng recordings through libavformat and
// libavcodec, one frame for every retrace start at exactly 25,175,000 / 359,200
// frames a second, each packet one frame long (so that the last frame has a
// length too). Videos are scaled as the window scales: a whole-number pre-scale,
// then one bilinear step to the output size, with the text screen scaled into
// the same frame; the pixel shape makes the picture 4:3 at any size. APNG keeps
// the intro's 320 x 200 frames in RGB, as it has one palette for all frames.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "linux_host/recording/recording_encoder.h"
#include "linux_host/recording/recording_format.h"

namespace host {

class VideoEncoder final : public RecordingEncoder {
 public:
  // The encoder, ready for frames, or the reason it cannot start.
  static std::unique_ptr<VideoEncoder> Open(RecordingFormat format, const std::string& path,
                                            int width, int height, std::string& error);
  ~VideoEncoder() override;

  bool Wants(const RecordingMoment& moment) const override;
  std::optional<std::string> Add(const pc::Picture& picture, const pc::Rom& rom,
                                 const RecordingMoment& moment) override;
  std::optional<std::string> Finish(std::uint64_t end) override;

  struct State;

 private:
  explicit VideoEncoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace host
