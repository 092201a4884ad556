/*
 * Works out, in whole pixels, a picture's shape on screen, the largest centred rectangle of that
 * shape and the window's size; shapes need nonzero sides, which are divided by.
 */
#include "linux_host/window/window_layout.h"

#include <algorithm>

namespace host {

Size DisplayShape(Size image, bool square_pixels) {
  if (square_pixels) return image;
  return Size{image.width, image.width * 3 / 4};
}

Rect LetterboxRect(Size area, Size shape) {
  Rect rect;
  // Compare area.width / area.height with shape.width / shape.height without division.
  const long long wide = static_cast<long long>(area.width) * shape.height;
  const long long tall = static_cast<long long>(area.height) * shape.width;
  if (wide <= tall) {
    rect.width = area.width;
    // Half the divisor rounds to nearest: shape 320x240 in a 1001x1000 area gives (240240 + 160) /
    // 320 = 751.
    rect.height = static_cast<int>((wide + shape.width / 2) / shape.width);
  } else {
    rect.height = area.height;
    rect.width = static_cast<int>((tall + shape.height / 2) / shape.height);
  }
  rect.x = (area.width - rect.width) / 2;
  rect.y = (area.height - rect.height) / 2;
  return rect;
}

Size WindowSize(Size shape, Size usable, int scale) {
  // No scale given: usable 1920x1080 and shape 320x240 fit 5 and 4 times into nine tenths, so 4.
  if (scale <= 0) {
    const int fit_x = usable.width * 9 / 10 / shape.width;
    const int fit_y = usable.height * 9 / 10 / shape.height;
    scale = std::max(1, std::min(fit_x, fit_y));
  }
  return Size{shape.width * scale, shape.height * scale};
}

}  // namespace host
