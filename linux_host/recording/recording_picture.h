// The pictures of an animated recording: all 320 x 200, so that the text screen
// at the end fits the same frame as the graphics.
#pragma once

#include "pc/picture.h"
#include "pc/rom.h"

namespace host {

inline constexpr int kRecordingWidth = 320;
inline constexpr int kRecordingHeight = 200;

// Mode 0x13 as it is; the 80 x 25 text screen in cells of 4 x 8, each glyph row
// once and each pair of its columns as one pixel, lit when either is.
pc::IndexedImage RenderRecordingPicture(const pc::Picture& picture, const pc::Rom& rom);

}  // namespace host
