// The rectangle of a frame that differs from the frame before it, as GIF and
// APNG store each frame: only that rectangle, drawn over what is shown.
#pragma once

namespace host {

struct FrameRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The smallest rectangle outside of which every pixel is the same, told by
// `row_same(y)` and `pixel_same(x, y)`. Nothing changed, yet a frame needs a
// rectangle: then one pixel, as it is.
template <typename RowSame, typename PixelSame>
FrameRect FindChangedRect(int width, int height, RowSame row_same, PixelSame pixel_same) {
  int top = 0;
  while (top < height && row_same(top)) ++top;
  if (top == height) return {0, 0, 1, 1};
  int bottom = height;
  while (row_same(bottom - 1)) --bottom;
  int left = width;
  int right = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < left; ++x) {
      if (!pixel_same(x, y)) {
        left = x;
        break;
      }
    }
    for (int x = width - 1; x >= right; --x) {
      if (!pixel_same(x, y)) {
        right = x + 1;
        break;
      }
    }
  }
  return {left, top, right - left, bottom - top};
}

}  // namespace host
