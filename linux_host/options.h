// The `intro` command line: options of the stand-in PC, never of the intro.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/dot_clock.h"
#include "pc/keys.h"
#include "pc/when.h"

namespace host {

struct ScheduledInput {
  pc::When when;
  pc::KeyInput input;
};

struct HostOptions {
  bool headless = false;
  std::vector<ScheduledInput> keys;                 // --key WHEN:KEY, in the order given
  pc::Dots time_limit = 3600 * pc::kDotsPerSecond;  // --time-limit
  std::optional<std::string> frames_dir;            // --frames DIR
  std::optional<std::string> trace_file;            // --trace FILE

  // Window only.
  bool refresh_host = false;   // --refresh host (default: --refresh vga)
  bool square_pixels = false;  // --aspect 1:1 (default: 4:3)
  int scale = 0;               // --scale N; 0: the largest that fits the screen
  bool fullscreen = false;     // --fullscreen
};

}  // namespace host
