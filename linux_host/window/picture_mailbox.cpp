#include "linux_host/window/picture_mailbox.h"

#include <algorithm>
#include <cstring>

namespace host {
namespace {

std::size_t RowStart(int y) {
  return static_cast<std::size_t>(y) * pc::kGraphicsWidth;
}

}  // namespace

PictureChanges& PictureChanges::operator|=(const PictureChanges& other) {
  rows |= other.rows;
  palette = palette || other.palette;
  mode = mode || other.mode;
  text = text || other.text;
  return *this;
}

PictureChanges ChangesFrom(const pc::Picture& picture, const pc::VgaCard& vga) {
  PictureChanges changes;
  for (int y = 0; y < pc::kGraphicsHeight; ++y) {
    if (std::memcmp(&vga.graphics_memory[RowStart(y)], &picture.pixels[RowStart(y)],
                    pc::kGraphicsWidth) != 0) {
      changes.rows.set(y);
    }
  }
  changes.palette = vga.dac != picture.dac;
  changes.mode = vga.mode != picture.mode;
  changes.text = std::memcmp(vga.text_memory.data(), picture.text.data(), picture.text.size()) != 0;
  return changes;
}

bool PictureMailbox::Post(const pc::VgaCard& vga) {
  const PictureChanges changes = ChangesFrom(latest_, vga);
  if (!changes.Any()) return false;

  const std::lock_guard lock(mutex_);
  for (int y = 0; y < pc::kGraphicsHeight; ++y) {
    if (changes.rows.test(y)) {
      std::memcpy(&latest_.pixels[RowStart(y)], &vga.graphics_memory[RowStart(y)],
                  pc::kGraphicsWidth);
    }
  }
  if (changes.palette) latest_.dac = vga.dac;
  latest_.mode = vga.mode;
  if (changes.text) std::copy_n(vga.text_memory.begin(), latest_.text.size(), latest_.text.begin());
  untaken_ |= changes;
  return true;
}

PictureChanges PictureMailbox::TakeInto(pc::Picture& picture) {
  const std::lock_guard lock(mutex_);
  const PictureChanges changes = untaken_;
  untaken_ = PictureChanges{};
  for (int y = 0; y < pc::kGraphicsHeight; ++y) {
    if (changes.rows.test(y)) {
      std::memcpy(&picture.pixels[RowStart(y)], &latest_.pixels[RowStart(y)], pc::kGraphicsWidth);
    }
  }
  if (changes.palette) picture.dac = latest_.dac;
  picture.mode = latest_.mode;
  if (changes.text) picture.text = latest_.text;
  return changes;
}

}  // namespace host
