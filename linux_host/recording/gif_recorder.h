// .gif recordings: the intro's own 256-colour frames, every second retrace
// (35.04 Hz, as GIF viewers slow down shorter delays), with delays of at
// least 2 hundredths (gif_delays.h), written as the run goes (gif_stream.h),
// so that memory stays the same over any length.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "linux_host/recording/gif_delays.h"
#include "linux_host/recording/gif_stream.h"
#include "linux_host/recording/recording_encoder.h"

namespace host {

class GifEncoder final : public RecordingEncoder {
 public:
  explicit GifEncoder(std::unique_ptr<GifStream> stream) : stream_(std::move(stream)) {}

  bool Wants(const RecordingMoment& moment) const override;
  std::optional<std::string> Add(const pc::Picture& picture, const pc::Rom& rom,
                                 const RecordingMoment& moment) override;
  std::optional<std::string> Finish(std::uint64_t end) override;

 private:
  // Writes a frame the delays let go; the first failure stays in error_.
  void Write(const pc::IndexedImage& image, std::int64_t delay);

  std::unique_ptr<GifStream> stream_;
  GifDelays<pc::IndexedImage> delays_;
  pc::Dots end_ = 0;  // one period after the latest picture
  std::optional<std::string> error_;
};

// The .gif row's encoder.
std::unique_ptr<RecordingEncoder> StartGifEncoder(const EncoderStart& start, std::string& error);

}  // namespace host
