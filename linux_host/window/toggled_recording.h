// Ctrl+F7 in the window: a GIF of the intro's own frames (not the window's),
// named like the screenshots in the folder the press names, from one press to
// the next. It runs on the window's recording thread, from the pictures handed
// over to it, and tells what each press did as the terminal does.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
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
  explicit ToggledRecording(std::function<void(const std::string&)> tell = {})
      : tell_(std::move(tell)) {}

  // A press: starts a recording in `folder` whose first picture is `picture`,
  // that of retrace start `frame`, or stops the one going with it as the last.
  void Toggle(std::uint64_t frame, const pc::Picture& picture, const pc::Rom& rom,
              const std::filesystem::path& folder);
  void TakeRetrace(std::uint64_t frame, bool key_waiting, const pc::Picture& picture,
                   const pc::Rom& rom);
  // The run ended normally: the recording going ends with `picture`.
  void End(const pc::Picture& picture, const pc::Rom& rom, pc::Dots now);
  // Drops the recording going unfinished: its path, if there was one.
  std::optional<std::string> Drop();
  bool going() const { return recorder_ != nullptr; }
  // The time its encoder took a picture, while one is going.
  std::optional<std::chrono::nanoseconds> PerPicture() const;

 private:
  void Start(std::uint64_t frame, const std::filesystem::path& folder);
  void Stop(const pc::Picture& picture, const pc::Rom& rom, pc::Dots now);
  void Tell(const std::string& line);

  std::function<void(const std::string&)> tell_;

  std::unique_ptr<Recorder> recorder_;
  std::string path_;
};

}  // namespace host
