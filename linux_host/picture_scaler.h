// Scales an indexed picture on the CPU the way the GPU path does: each axis is
// first repeated a whole number of times (nearest neighbour), then the result is
// sampled bilinearly at the destination size, so pixels stay crisp with only their
// edges smoothed. It keeps the previous picture and redraws only the output rows
// whose source rows changed: while the text scrolls, that is the band alone.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "linux_host/window_layout.h"
#include "pc/picture.h"

namespace host {

// Output rows [first, end) that were written.
struct RowSpan {
  int first = 0;
  int end = 0;
  bool empty() const { return end <= first; }
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

class PictureScaler {
 public:
  // Scales `image` to `size` into `out` (0xAARRGGBB, `size.width` per row), which
  // holds the previous result when `size` and the image's size are unchanged.
  // `redraw_all` forgets the previous picture.
  RowSpan Scale(const pc::IndexedImage& image, Size size, std::vector<std::uint32_t>& out,
                bool redraw_all);

 private:
  // One output coordinate: a blend of source pixels `near` and `far`, `weight`/256 of far.
  struct Tap {
    int near = 0;
    int far = 0;
    int weight = 0;
  };
  static std::vector<Tap> Taps(int source, int factor, int output);
  void ScaleRow(int y, std::uint32_t* out);

  Size image_size_{};
  Size size_{};
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::vector<std::uint8_t> previous_pixels_;
  std::array<std::uint8_t, 256 * 3> previous_palette_{};
  std::vector<std::uint32_t> colours_;  // the current picture in 0xAARRGGBB
};

}  // namespace host
