// Ctrl+F7 in the window: a GIF of the intro's own frames (not the window's),
// named like the screenshots in the folder given, from one press to the next.
// The window's thread asks; the machine's thread, which has the pictures, starts
// or stops the recording at the next retrace start, and at the end of the run.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "linux_host/recording/recorder.h"
#include "pc/machine.h"

namespace host {

class WindowRecording final : public pc::MachineObserver {
 public:
  // `tell` hears what each press did, as the terminal does (on the machine's thread).
  explicit WindowRecording(std::function<void(const std::string&)> tell = {})
      : tell_(std::move(tell)) {}

  // Safe from any thread; a recording that starts goes into `folder`.
  void Toggle(const std::filesystem::path& folder) {
    {
      const std::lock_guard lock(folder_mutex_);
      folder_ = folder;
    }
    toggle_asked_ = true;
  }

  void OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) override;
  void OnRunEnd(const pc::Machine& machine, const pc::RunResult& result) override;

 private:
  void Start(const pc::Machine& machine, std::uint64_t frame);
  void Stop(const pc::Machine& machine);
  void Tell(const std::string& line);

  std::function<void(const std::string&)> tell_;
  std::mutex folder_mutex_;
  std::filesystem::path folder_;  // under the lock
  std::atomic<bool> toggle_asked_ = false;
  std::unique_ptr<Recorder> recorder_;
  std::string path_;
};

}  // namespace host
