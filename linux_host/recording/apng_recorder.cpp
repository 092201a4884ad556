/*
 * Feeds a run's pictures to an animated PNG as RGB frames. StartApngEncoder opens the stream, Add
 * expands each picture through its own palette and hands it on with a delay, and Finish closes the
 * file. Errors come back as text, and an empty optional means success.
 */
#include "linux_host/recording/apng_recorder.h"

#include "linux_host/recording/recording_picture.h"
#include "linux_host/recording/recording_timeline.h"

namespace host {
namespace {

// Milliseconds from the recording's start to `position`, rounded to the nearest.
std::int64_t PositionToMilliseconds(std::uint64_t position) {
  // Adds half a unit before dividing; doubling both sides keeps that half exact in integers even
  // if kDotsPerSecond is odd.
  const pc::Dots scaled = PositionTime(position) * 1000;
  return static_cast<std::int64_t>((2 * scaled + pc::kDotsPerSecond) / (2 * pc::kDotsPerSecond));
}

}  // namespace

bool ApngEncoder::Wants(const RecordingMoment& moment) const {
  return !moment.again;
}

std::optional<std::string> ApngEncoder::Add(const pc::Picture& picture, const pc::Rom& rom,
                                            const RecordingMoment& moment) {
  const pc::IndexedImage image = RenderRecordingPicture(picture, rom);
  rgb_.resize(image.pixels.size() * 3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const int at = image.pixels[i] * 3;
    rgb_[i * 3] = image.palette[at];
    rgb_[i * 3 + 1] = image.palette[at + 1];
    rgb_[i * 3 + 2] = image.palette[at + 2];
  }
  // The difference of two rounded positions, not a rounded period, so the error never adds up.
  // With a period of 14.27 ms, the starts 0, 14, 29 and 43 give delays of 14, 15 and 14.
  const std::int64_t delay =
      PositionToMilliseconds(moment.position + 1) - PositionToMilliseconds(moment.position);
  return stream_->Put(rgb_, static_cast<int>(delay));
}

std::optional<std::string> ApngEncoder::Finish(std::uint64_t /*end*/) {
  // A recording without frames is reported as a failure, and the stream is left unfinished.
  if (stream_->frames() == 0) return "the recording holds no picture";
  return stream_->Finish();
}

std::unique_ptr<RecordingEncoder> StartApngEncoder(const EncoderStart& start, std::string& error) {
  std::unique_ptr<ApngStream> stream =
      ApngStream::Open(start.path, kRecordingWidth, kRecordingHeight, error);
  if (!stream) return nullptr;
  return std::make_unique<ApngEncoder>(std::move(stream));
}

}  // namespace host
