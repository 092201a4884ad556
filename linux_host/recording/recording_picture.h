// The pictures of an animated recording: all the size of mode 0x13, so that the
// text screen at the end fits the same frame as the graphics.
#pragma once

#include "pc/picture.h"
#include "pc/picture_render.h"
#include "pc/rom.h"

namespace host {

inline constexpr int kRecordingWidth = pc::kGraphicsWidth;
inline constexpr int kRecordingHeight = pc::kGraphicsHeight;
// The 80 x 25 text screen in 320 x 200: each glyph row once and each pair of
// its columns as one pixel, lit when either is.
inline constexpr pc::TextCell kRecordingCell{kRecordingWidth / pc::kTextColumns,
                                             kRecordingHeight / pc::kTextRows};

// Mode 0x13 as it is; the text screen in cells of kRecordingCell.
inline pc::IndexedImage RenderRecordingPicture(const pc::Picture& picture, const pc::Rom& rom) {
  return pc::RenderPicture(picture, rom, kRecordingCell);
}

}  // namespace host
