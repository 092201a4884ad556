// Ctrl+F7 in the window: a GIF of the intro's own frames (not the window's),
// named like the screenshots in the current folder, from one press to the next.
// It runs on the window's recording thread, from the pictures handed over to it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "linux_host/recording/recorder.h"
#include "pc/dot_clock.h"
#include "pc/picture.h"
#include "pc/rom.h"

namespace host {

class ToggledRecording {
 public:
  // A press: starts a recording whose first picture is `picture`, that of
  // retrace start `frame`, or stops the one going with it as the last.
  void Toggle(std::uint64_t frame, const pc::Picture& picture, const pc::Rom& rom);
  void TakeRetrace(std::uint64_t frame, bool key_waiting, const pc::Picture& picture,
                   const pc::Rom& rom);
  // The run ended normally: the recording going ends with `picture`.
  void End(const pc::Picture& picture, const pc::Rom& rom, pc::Dots now);
  // Drops the recording going unfinished: its path, if there was one.
  std::optional<std::string> Drop();
  bool going() const { return recorder_ != nullptr; }

 private:
  void Start(std::uint64_t frame);
  void Stop(const pc::Picture& picture, const pc::Rom& rom, pc::Dots now);

  std::unique_ptr<Recorder> recorder_;
  std::string path_;
};

}  // namespace host
