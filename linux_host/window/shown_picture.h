// The picture the window shows, brought up to date from the mailbox by what
// changed, and the view of it that the canvases draw: mode 0x13 straight from its
// indices, the text screen drawn with the ROM font whenever it changes.
#pragma once

#include <array>
#include <cstdint>

#include "linux_host/picture/picture_view.h"
#include "linux_host/window/picture_mailbox.h"
#include "pc/picture.h"
#include "pc/rom.h"

namespace host {

class ShownPicture {
 public:
  // Takes what changed from `mailbox`; false when nothing that shows did.
  bool Update(PictureMailbox& mailbox, const pc::Rom& rom);

  // The last picture taken; a blank text screen before the first.
  const pc::Picture& picture() const { return picture_; }
  bool taken() const { return taken_; }
  PictureView view() const;
  // The view's rows that changed in the last Update.
  const RowSet& changed() const { return changed_; }

 private:
  pc::Picture picture_;
  bool taken_ = false;
  pc::Palette palette_{};  // the DAC in 8-bit components
  pc::IndexedImage text_;
  RowSet changed_;
};

}  // namespace host
