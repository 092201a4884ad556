/*
 * Update takes the changes out of the mailbox and works out which rows to redraw; view() then
 * points into this object's own pixels and palette, so a view must not outlive it.
 */
#include "linux_host/window/shown_picture.h"

#include "pc/picture_render.h"

namespace host {

bool ShownPicture::Update(PictureMailbox& mailbox, const pc::Rom& rom) {
  const PictureChanges changes = mailbox.TakeInto(picture_);
  if (!changes.Any()) return false;
  taken_ = true;
  // Converted in either mode, so a DAC change during text is already in place when graphics
  // returns.
  if (changes.palette) palette_ = pc::DacTo8Bit(picture_.dac);
  if (picture_.mode == pc::kGraphicsMode) {
    changed_ = changes.rows;
    if (changes.mode) changed_.set();
    return changed_.any() || changes.palette;
  }
  if (!changes.text && !changes.palette && !changes.mode) return false;
  text_ = pc::RenderPicture(picture_, rom);
  changed_.set();
  return true;
}

PictureView ShownPicture::view() const {
  if (picture_.mode == pc::kGraphicsMode) {
    return PictureView{Size{pc::kGraphicsWidth, pc::kGraphicsHeight}, picture_.pixels.data(),
                       &palette_};
  }
  return PictureView{Size{text_.width, text_.height}, text_.pixels.data(), &text_.palette};
}

}  // namespace host
