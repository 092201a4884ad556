/*
 * Passes the latest picture between two threads as a shared copy plus a record of what has changed
 * in it since the last take. Post compares the card with the copy, updates the parts that differ
 * and adds them to the record; TakeInto copies just those parts out and empties the record. The
 * eventfd is written when the record goes from empty to non-empty, so several posts before a take
 * cost one wake.
 */
#include "linux_host/window/picture_mailbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace host {
namespace {

std::size_t RowStart(int y) {
  return static_cast<std::size_t>(y) * pc::kGraphicsWidth;
}

}  // namespace

// Non-blocking, so that the read in TakeInto returns at once when the counter is 0 instead of
// waiting with the lock held.
PictureMailbox::PictureMailbox() : wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

PictureMailbox::~PictureMailbox() {
  if (wake_fd_ >= 0) close(wake_fd_);
}

void PictureMailbox::Close() {
  const std::lock_guard lock(mutex_);
  // With changes untaken, the post that found none before it does the wake. Once closed_ is set,
  // TakeInto no longer drains, which keeps the fd readable.
  if (!closed_ && !untaken_.Any()) Wake();
  closed_ = true;
}

void PictureMailbox::Wake() {
  if (wake_fd_ < 0) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(wake_fd_, &one, sizeof one);
}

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

  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    for (int y = 0; y < pc::kGraphicsHeight; ++y) {
      if (changes.rows.test(y)) {
        std::memcpy(&latest_.pixels[RowStart(y)], &vga.graphics_memory[RowStart(y)],
                    pc::kGraphicsWidth);
      }
    }
    if (changes.palette) latest_.dac = vga.dac;
    latest_.mode = vga.mode;
    if (changes.text) {
      std::copy_n(vga.text_memory.begin(), latest_.text.size(), latest_.text.begin());
    }
    // Must be read before the merge below, after which untaken_ is never empty.
    wake = !untaken_.Any();
    // Changes add up until taken: if row 3 changes in one post and row 7 in the next, one take
    // copies both, each with its newest pixels.
    untaken_ |= changes;
  }
  // After the lock, so that the woken thread does not wait for it. A take that
  // comes between takes the changes; the wake then finds none, and drains.
  if (wake) Wake();
  return true;
}

PictureChanges PictureMailbox::TakeInto(pc::Picture& picture) {
  const std::lock_guard lock(mutex_);
  const PictureChanges changes = untaken_;
  // Drained on every take: a wake written after the last take's drain must not
  // keep the fd readable for good.
  if (!closed_ && wake_fd_ >= 0) {
    // Reading an eventfd resets its counter to 0, however many wakes were added up in it.
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t read_bytes = read(wake_fd_, &count, sizeof count);
  }
  untaken_ = PictureChanges{};
  // Rows not marked are left alone, so `picture` must still hold what the previous take put there.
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
