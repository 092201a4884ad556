// Where the picture goes in the window: its shape, the letterbox and the window's
// default size.
#pragma once

#include "linux_host/picture/geometry.h"

namespace host {

// The shape the picture is shown in: the 4:3 of a 1995 monitor, whatever the mode's
// pixel count, or the image's own shape with square pixels.
Size DisplayShape(Size image, bool square_pixels);

// The largest rectangle of `shape` that fits `area`, centred in it.
Rect LetterboxRect(Size area, Size shape);

// The window's size: `scale` times the shape, or when `scale` is 0 the largest
// whole multiple of the shape that fits in 90% of the usable display area.
Size WindowSize(Size shape, Size usable, int scale);

}  // namespace host
