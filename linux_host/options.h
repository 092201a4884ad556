// The `intro` command line: options of the stand-in PC, never of the intro.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host_common/scheduled_key.h"
#include "host_common/time_limit.h"
#include "linux_host/recording/recording_format.h"
#include "pc/dot_clock.h"
#include "pc/when.h"

namespace host {

using host_common::ScheduledInput;

struct HostOptions {
  bool headless = false;
  std::vector<ScheduledInput> keys;                      // --key WHEN:KEY, in the order given
  pc::Dots time_limit = host_common::kDefaultTimeLimit;  // --time-limit
  std::optional<std::string> frames_dir;                 // --frames DIR
  std::optional<std::string> trace_file;                 // --trace FILE
  std::vector<RecordingTarget> records;  // --record FILE (--record-format), in the order given
  int record_width = 1280;               // --record-size WxH, for videos
  int record_height = 960;
  std::optional<pc::When> shot;         // --shot WHEN: the .png still
  std::optional<pc::When> record_from;  // --record-from WHEN: the recordings' start
  std::optional<pc::When> until;        // --until WHEN: headless, the run ends there
  bool quiet = false;                   // --quiet: no progress line

  // Window only.
  bool refresh_host = false;   // --refresh host (default: --refresh vga)
  bool square_pixels = false;  // --aspect 1:1 (default: 4:3)
  int scale = 0;               // --scale N; 0: the largest that fits the screen
  bool fullscreen = false;     // --fullscreen

  friend bool operator==(const HostOptions&, const HostOptions&) = default;
};

}  // namespace host
