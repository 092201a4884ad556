// Scales an indexed picture on the CPU the way the GPU path does: each axis is
// first repeated a whole number of times (nearest neighbour), then the result is
// sampled bilinearly at the destination size, so pixels stay crisp with only their
// edges smoothed. It writes straight into the caller's 32-bit pixels, and only the
// output rows that show a changed source row: while the text scrolls, the band.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "linux_host/picture/geometry.h"
#include "linux_host/picture/picture_view.h"

namespace host {

// Output rows [first, end) that were written.
struct RowSpan {
  int first = 0;
  int end = 0;
  bool empty() const { return end <= first; }
  friend bool operator==(const RowSpan&, const RowSpan&) = default;
};

// Where red, green and blue sit in a 32-bit pixel of 8-bit channels, and the
// bits that are always set (an opaque alpha).
struct PixelLayout {
  int red_shift = 16;
  int green_shift = 8;
  int blue_shift = 0;
  std::uint32_t opaque = 0xFF000000u;
  friend bool operator==(const PixelLayout&, const PixelLayout&) = default;
};

// How many times each axis of the image is repeated (nearest neighbour) before the
// smooth final scale to `destination`: the largest whole factor that does not pass
// it, at least 1. The smooth scale then blurs only the edges between pixels.
Size PreScaleFactor(Size image, Size destination);

class PictureScaler {
 public:
  explicit PictureScaler(PixelLayout layout = {}) : layout_(layout) {}

  // Scales `picture` to `size` at `target`, whose rows are `pitch` bytes apart and
  // hold the previous result. Writes the output rows that show a row in `changed`;
  // all rows when `repaint` is set or the size or palette differs from the last
  // call. Gives the output rows written.
  RowSpan Scale(const PictureView& picture, const RowSet& changed, bool repaint, Size size,
                std::uint8_t* target, std::ptrdiff_t pitch);

 private:
  // One output coordinate: a blend of source pixels `near` and `far`, `weight`/256 of far.
  struct Tap {
    int near = 0;
    int far = 0;
    int weight = 0;
  };
  static std::vector<Tap> Taps(int source, int factor, int output);
  void Resize(Size picture, Size size);
  // Source row `y` scaled across, from a cache of the last two rows asked for.
  const std::uint32_t* ScaledAcross(const PictureView& picture, int y);

  PixelLayout layout_;
  Size picture_size_{};
  Size size_{};
  std::vector<Tap> rows_;
  // Across: how many output pixels in a row take each source pixel as their
  // nearer one (the nearer pixels run left to right), and the few output pixels
  // that blend it with the next.
  std::vector<int> column_runs_;
  struct BlendedColumn {
    int x = 0;
    Tap tap;
  };
  std::vector<BlendedColumn> blended_columns_;
  std::array<std::uint8_t, 256 * 3> palette_{};
  std::array<std::uint32_t, 256> colours_{};  // the palette in `layout_`
  struct ScaledRow {
    int source = -1;
    std::vector<std::uint32_t> pixels;
  };
  std::array<ScaledRow, 2> scaled_rows_;
};

}  // namespace host
