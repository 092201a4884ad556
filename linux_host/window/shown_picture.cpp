#include "linux_host/window/shown_picture.h"

#include "pc/picture_render.h"

namespace host {
namespace {

constexpr std::uint8_t kGraphicsMode = 0x13;
constexpr Size kGraphicsSize{320, 200};

}  // namespace

bool ShownPicture::Update(PictureMailbox& mailbox, const pc::Rom& rom) {
  const PictureChanges changes = mailbox.TakeInto(picture_);
  if (!changes.Any()) return false;
  taken_ = true;
  if (changes.palette) {
    for (std::size_t i = 0; i < picture_.dac.size(); ++i)
      palette_[i] = pc::DacTo8Bit(picture_.dac[i]);
  }
  if (picture_.mode == kGraphicsMode) {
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
  if (picture_.mode == kGraphicsMode) {
    return PictureView{kGraphicsSize, picture_.pixels.data(), &palette_};
  }
  return PictureView{Size{text_.width, text_.height}, text_.pixels.data(), &text_.palette};
}

}  // namespace host
