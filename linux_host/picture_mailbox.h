// The latest picture, handed from the intro's thread to the window's: a newer one
// replaces one not yet taken, so the window always shows the freshest.
#pragma once

#include <mutex>
#include <optional>

#include "pc/picture.h"

namespace host {

class PictureMailbox {
 public:
  void Post(const pc::Picture& picture) {
    const std::lock_guard lock(mutex_);
    picture_ = picture;
    fresh_ = true;
  }
  // The picture posted since the last Take, if any.
  std::optional<pc::Picture> Take() {
    const std::lock_guard lock(mutex_);
    if (!fresh_) return std::nullopt;
    fresh_ = false;
    return picture_;
  }

 private:
  std::mutex mutex_;
  pc::Picture picture_;
  bool fresh_ = false;
};

}  // namespace host
