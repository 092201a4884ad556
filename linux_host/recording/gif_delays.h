// GIF frame delays of at least 2 hundredths of a second: browsers show a delay
// of 0 or 1 as 10. Each frame starts at its time rounded to the hundredth, so
// the delays add up to the recording's length with no rounding gathered. A
// frame that would last less than 2 hundredths gives its place to the picture
// after it, which then starts at the earlier time; the last one, having none
// after it, takes the place of the one before it. So the later picture always
// stays, and the whole keeps its length.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "linux_host/recording/recording_timeline.h"

namespace host {

inline constexpr std::int64_t kShortestGifDelay = 2;

// `Frame` is what a GIF frame is made from; `write(frame, delay)` writes one.
template <typename Frame>
class GifDelays {
 public:
  // A frame that starts at `time` (dots from the recording's start), after the
  // one before it; frames written on the way go to `write`.
  template <typename Write>
  void Add(Frame frame, pc::Dots time, Write&& write) {
    const std::int64_t start = TimeToCentiseconds(time);
    if (!latest_) {
      latest_.emplace(Timed{std::move(frame), start});
      return;
    }
    if (start - latest_->start < kShortestGifDelay) {
      latest_->frame = std::move(frame);
      return;
    }
    if (before_) write(std::move(before_->frame), latest_->start - before_->start);
    before_ = std::move(latest_);
    latest_.emplace(Timed{std::move(frame), start});
  }

  // The recording ends at `time`: writes the frames still kept.
  template <typename Write>
  void Finish(pc::Dots time, Write&& write) {
    if (!latest_) return;
    const std::int64_t end = TimeToCentiseconds(time);
    if (before_ && end - latest_->start < kShortestGifDelay) {
      write(std::move(latest_->frame), end - before_->start);
    } else {
      if (before_) write(std::move(before_->frame), latest_->start - before_->start);
      write(std::move(latest_->frame), end - latest_->start);
    }
    before_.reset();
    latest_.reset();
  }

  // The latest frame given, not yet written; nullptr when none.
  const Frame* latest() const { return latest_ ? &latest_->frame : nullptr; }

 private:
  struct Timed {
    Frame frame;
    std::int64_t start = 0;  // hundredths from the recording's start
  };
  std::optional<Timed> before_;  // its delay known, held back in case the end is short
  std::optional<Timed> latest_;
};

}  // namespace host
