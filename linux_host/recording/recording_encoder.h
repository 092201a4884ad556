// What every --record encoder is: it starts from the settings of the run's
// recordings, is handed the run's pictures it asks for, each with its place on
// the recording's timeline (recording_timeline.h), and writes its format's file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pc/picture.h"
#include "pc/rom.h"
#include "pc/when.h"

namespace host {

// A picture's place in a recording.
struct RecordingMoment {
  std::uint64_t position = 0;  // in refresh periods from the recording's start
  bool key_waiting = false;    // a key waits: the program's last picture before it sees one
  bool last = false;           // the picture at the recording's end
};

class RecordingEncoder {
 public:
  virtual ~RecordingEncoder() = default;
  // Whether the picture at `moment` is wanted.
  virtual bool Wants(const RecordingMoment& moment) const = 0;
  // A wanted picture, in the order of the timeline; the error, if writing failed.
  virtual std::optional<std::string> Add(const pc::Picture& picture, const pc::Rom& rom,
                                         const RecordingMoment& moment) = 0;
  // The recording ends at `end`: writes out the rest; the error, if any.
  virtual std::optional<std::string> Finish(std::uint64_t end) = 0;
};

struct RecordingSettings {
  int width = 1280;  // video frames
  int height = 960;
  std::optional<pc::When> shot;  // the .png still; by default the scroller's last frame
};

// What an encoder is started with: the file it writes, the settings, and the
// retrace start whose picture is the recording's first.
struct EncoderStart {
  const std::string& path;
  const RecordingSettings& settings;
  std::uint64_t first_retrace = 1;
};

// Starts a format's encoder: the encoder, or nothing with the reason in `error`.
using StartEncoder = std::unique_ptr<RecordingEncoder> (*)(const EncoderStart& start,
                                                           std::string& error);

}  // namespace host
