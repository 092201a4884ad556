// What the VGA shows, handed from the intro's thread to the window's by what
// changed: the rows of mode 0x13 that differ, the palette, the mode and the text
// screen. The intro's thread compares against its last post without the lock (it
// alone writes); the window's thread copies only what changed since it last took.
// A post that changed something makes wake_fd() readable until the next take, so
// that the window's thread sleeps until there is something new to show.
#pragma once

#include <atomic>
#include <mutex>

#include "linux_host/picture/picture_view.h"
#include "pc/picture.h"
#include "pc/vga_card.h"

namespace host {

// What changed between two pictures.
struct PictureChanges {
  RowSet rows;  // mode 0x13 rows, 0 to 199
  bool palette = false;
  bool mode = false;
  bool text = false;
  bool Any() const { return rows.any() || palette || mode || text; }
  PictureChanges& operator|=(const PictureChanges& other);
};

// What `vga` shows that differs from `picture`.
PictureChanges ChangesFrom(const pc::Picture& picture, const pc::VgaCard& vga);

class PictureMailbox {
 public:
  PictureMailbox();
  ~PictureMailbox();
  PictureMailbox(const PictureMailbox&) = delete;
  PictureMailbox& operator=(const PictureMailbox&) = delete;

  // The intro's thread: takes in what `vga` shows now; false when nothing changed.
  bool Post(const pc::VgaCard& vga);
  // The window's thread: brings `picture` (the one it took last, or a default
  // pc::Picture at first) up to the latest post; what changed in it.
  PictureChanges TakeInto(pc::Picture& picture);
  // No more posts come (the run has ended): wake_fd() stays readable.
  void Close();
  // Readable (poll's POLLIN) while a post waits to be taken, and once closed.
  int wake_fd() const { return wake_fd_; }

 private:
  std::mutex mutex_;
  pc::Picture latest_;  // written by the intro's thread under the lock
  PictureChanges untaken_;
  void Wake();

  const int wake_fd_;  // an eventfd, written by the post that finds nothing untaken
  bool closed_ = false;
};

}  // namespace host
