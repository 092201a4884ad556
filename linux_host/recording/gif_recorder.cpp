#include "linux_host/recording/gif_recorder.h"

#include "linux_host/recording/recording_picture.h"
#include "linux_host/recording/recording_timeline.h"

namespace host {
namespace {

constexpr std::uint64_t kRetracesPerFrame = 2;

bool SameImage(const pc::IndexedImage& a, const pc::IndexedImage& b) {
  return a.pixels == b.pixels && a.palette == b.palette;
}

}  // namespace

bool GifEncoder::Wants(const RecordingMoment& moment) const {
  return moment.last || moment.position % kRetracesPerFrame == 0;
}

void GifEncoder::Write(const pc::IndexedImage& image, std::int64_t delay) {
  if (!error_) error_ = stream_->Put(image, delay);
}

std::optional<std::string> GifEncoder::Add(const pc::Picture& picture, const pc::Rom& rom,
                                           const RecordingMoment& moment) {
  end_ = moment.time + pc::kDotsPerFrame;
  pc::IndexedImage image = RenderRecordingPicture(picture, rom);
  // Nothing changed: the frame before simply lasts longer.
  const pc::IndexedImage* latest = delays_.latest();
  if (latest != nullptr && SameImage(*latest, image)) return std::nullopt;
  delays_.Add(std::move(image), moment.time,
              [this](const pc::IndexedImage& frame, std::int64_t delay) { Write(frame, delay); });
  return error_;
}

std::optional<std::string> GifEncoder::Finish(std::uint64_t /*end*/) {
  if (delays_.latest() == nullptr) return "the recording holds no picture";
  delays_.Finish(
      end_, [this](const pc::IndexedImage& frame, std::int64_t delay) { Write(frame, delay); });
  if (error_) return error_;
  return stream_->Finish();
}

std::unique_ptr<RecordingEncoder> StartGifEncoder(const EncoderStart& start, std::string& error) {
  std::unique_ptr<GifStream> stream = GifStream::Open(start.path, error);
  if (!stream) return nullptr;
  return std::make_unique<GifEncoder>(std::move(stream));
}

}  // namespace host
