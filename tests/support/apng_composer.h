// An animated PNG decoded as a browser shows it, written from the APNG rules
// and nothing of the program's: each frame's data inflated and unfiltered, then
// drawn on an RGBA canvas that starts fully transparent, with the frame's
// blend op (source, or over), and the frame before it disposed of by its
// dispose op (none, to transparent black, or back to what was there before).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct ComposedApng {
  std::string error;  // empty when the file was read whole
  int width = 0;
  int height = 0;
  std::uint32_t stated_frames = 0;                // acTL's count
  std::vector<std::vector<std::uint8_t>> frames;  // RGBA, the canvas after each frame
  std::vector<double> delays_ms;
  std::vector<int> dispose_ops;
  std::vector<int> blend_ops;
};

ComposedApng ComposeApng(const std::string& path);

}  // namespace test_support
