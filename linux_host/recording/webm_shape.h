// WebM states the picture's shape as a display width and height, which
// libavformat writes as the frame height and the width rounded to the 4:3
// picture's (16 x 16 shows 21 x 16, not 4:3). Rewritten in place in the
// file's header, the two become 4m x 3m for m a third of the height: the shape
// exact at every frame size, as MP4's pixel aspect is.
#pragma once

#include <optional>
#include <string>

#include "linux_host/picture/geometry.h"

namespace host {

// Makes the display size in the header of the WebM file at `path`, of frames
// of `size`, exactly 4:3; the error, if the file could not be rewritten. A
// device or pipe is left as it is.
std::optional<std::string> MakeWebmShapeExact(const std::string& path, Size size);

}  // namespace host
