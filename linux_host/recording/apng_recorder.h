// .apng recordings: the intro's own 320 x 200 frames in RGB at every retrace
// start (an animated PNG has one palette for all its frames, and the intro's
// changes), each lasting one refresh period, rounded to the millisecond on the
// run's own clock, and written as the run goes (apng_stream.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux_host/recording/apng_stream.h"
#include "linux_host/recording/recording_encoder.h"

namespace host {

class ApngEncoder final : public RecordingEncoder {
 public:
  explicit ApngEncoder(std::unique_ptr<ApngStream> stream) : stream_(std::move(stream)) {}

  bool Wants(const RecordingMoment& moment) const override;
  std::optional<std::string> Add(const pc::Picture& picture, const pc::Rom& rom,
                                 const RecordingMoment& moment) override;
  std::optional<std::string> Finish(std::uint64_t end) override;

 private:
  std::unique_ptr<ApngStream> stream_;
  std::vector<std::uint8_t> rgb_;
};

// The .apng row's encoder.
std::unique_ptr<RecordingEncoder> StartApngEncoder(const EncoderStart& start, std::string& error);

}  // namespace host
