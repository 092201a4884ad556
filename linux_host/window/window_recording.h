// Ctrl+F7 in the window: a GIF of the intro's own frames (not the window's),
// named like the screenshots in the current folder, from one press to the next.
// The window's thread asks; the machine's thread, which has the pictures, starts
// or stops the recording at the next retrace start, and at the end of the run.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "linux_host/recording/recorder.h"
#include "pc/machine.h"

namespace host {

class WindowRecording final : public pc::MachineObserver {
 public:
  // Safe from any thread.
  void Toggle() { toggle_asked_ = true; }

  void OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) override;
  void OnRunEnd(const pc::Machine& machine, const pc::RunResult& result) override;

 private:
  void Start(const pc::Machine& machine, std::uint64_t frame);
  void Stop(const pc::Machine& machine);

  std::atomic<bool> toggle_asked_ = false;
  std::unique_ptr<Recorder> recorder_;
  std::string path_;
};

}  // namespace host
