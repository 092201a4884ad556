// Where the picture goes in the window: its shape, the letterbox, the integer
// pre-scale that keeps pixels crisp, and the window's default size.
#pragma once

namespace host {

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
  bool Contains(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
};

// The shape the picture is shown in: the 4:3 of a 1995 monitor, whatever the mode's
// pixel count, or the image's own shape with square pixels.
Size DisplayShape(Size image, bool square_pixels);

// The largest rectangle of `shape` that fits `area`, centred in it.
Rect LetterboxRect(Size area, Size shape);

// How many times each axis of the image is repeated (nearest neighbour) before the
// smooth final scale to `destination`: the largest whole factor that does not pass
// it, at least 1. The smooth scale then blurs only the edges between pixels.
Size PreScaleFactor(Size image, Size destination);

// The window's size: `scale` times the shape, or when `scale` is 0 the largest
// whole multiple of the shape that fits in 90% of the usable display area.
Size WindowSize(Size shape, Size usable, int scale);

}  // namespace host
