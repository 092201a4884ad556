/*
 * Writes a single picture of the run as a PNG. StartStillEncoder turns the shot into a position,
 * Wants picks the one moment, and Add writes the whole file at once, leaving Finish only to report
 * a picture that never came.
 */
#include "linux_host/recording/still_recorder.h"

#include <algorithm>

#include "linux_host/files/frame_png_encoder.h"
#include "linux_host/files/whole_file.h"
#include "pc/picture_render.h"
#include "pc/retrace.h"

namespace host {
namespace {

// The number of the first retrace start at or after `when`.
std::uint64_t RetraceAtOrAfter(const pc::When& when) {
  // Retraces count from 1, so frame 0 is taken as 1.
  if (when.kind == pc::When::Kind::kFrame) return std::max<std::uint64_t>(when.frame, 1);
  if (when.time <= pc::RetraceStartTime(1)) return 1;
  // Rounds up to a whole frame: one dot after retrace 1 gives 2, and so does exactly one frame
  // after it.
  return (when.time - pc::RetraceStartTime(1) + pc::kDotsPerFrame - 1) / pc::kDotsPerFrame + 1;
}

}  // namespace

bool StillEncoder::Wants(const RecordingMoment& moment) const {
  if (written_) return false;
  // The picture at the run's end does not stand in for the shot, even at its position.
  if (shot_) return moment.position == *shot_ && !moment.last;
  return moment.key_waiting || moment.last;
}

std::optional<std::string> StillEncoder::Add(const pc::Picture& picture, const pc::Rom& rom,
                                             const RecordingMoment& /*moment*/) {
  written_ = true;
  FramePngEncoder encoder;
  if (const auto failure = WriteWholeFile(path_, encoder.Encode(pc::RenderPicture(picture, rom)))) {
    return failure->reason;
  }
  return std::nullopt;
}

std::optional<std::string> StillEncoder::Finish(std::uint64_t end) {
  // Without a shot the last picture is wanted, so only a shot that was not reached gets past here.
  if (written_) return std::nullopt;
  return "the run ended after " + std::to_string(end - 1) +
         " retraces, before the --shot picture; nothing was written";
}

std::unique_ptr<RecordingEncoder> StartStillEncoder(const EncoderStart& start,
                                                    std::string& /*error*/) {
  std::optional<std::uint64_t> shot;
  if (start.settings.shot) {
    const std::uint64_t retrace = RetraceAtOrAfter(*start.settings.shot);
    // Retrace 130 with a first retrace of 100 is position 30; a shot before the start becomes
    // position 0.
    shot = retrace > start.first_retrace ? retrace - start.first_retrace : 0;
  }
  return std::make_unique<StillEncoder>(start.path, shot);
}

}  // namespace host
