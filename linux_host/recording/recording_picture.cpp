/*
 * Passes the animated recordings' small text cell to the general renderer.
 */
#include "linux_host/recording/recording_picture.h"

namespace host {

pc::IndexedImage RenderRecordingPicture(const pc::Picture& picture, const pc::Rom& rom) {
  return pc::RenderPicture(picture, rom, kRecordingCell);
}

}  // namespace host
