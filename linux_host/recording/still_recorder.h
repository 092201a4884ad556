// .png recordings: one still, the picture of the retrace start at or after
// --shot WHEN, or by default the scroller's last frame: the picture of the first
// retrace start at which a key waits, or the picture at the end without one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "linux_host/recording/recording_encoder.h"

namespace host {

class StillEncoder final : public RecordingEncoder {
 public:
  // `shot`: the position of the wanted picture; nothing for the default.
  StillEncoder(std::string path, std::optional<std::uint64_t> shot)
      : path_(std::move(path)), shot_(shot) {}

  bool Wants(const RecordingMoment& moment) const override;
  std::optional<std::string> Add(const pc::Picture& picture, const pc::Rom& rom,
                                 const RecordingMoment& moment) override;
  std::optional<std::string> Finish(std::uint64_t end) override;

 private:
  std::string path_;
  std::optional<std::uint64_t> shot_;
  bool written_ = false;
};

// The .png row's encoder, for the picture at --shot counted from the first retrace.
std::unique_ptr<RecordingEncoder> StartStillEncoder(const EncoderStart& start, std::string& error);

}  // namespace host
