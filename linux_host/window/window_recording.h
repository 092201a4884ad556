// Recording in the window, off the intro's thread. At each retrace start the
// intro's thread hands over what changed in the picture (rows, palette, mode,
// text), as it does to the screen, and goes on; the recording thread brings its
// own copy of the picture up to date and makes the files: the --record ones
// and Ctrl+F7's GIF (toggled_recording.h), into the folder the press names.
// A recording whose file cannot be written is told at once, on the terminal and
// in the title, and stopped and dropped; the others go on. Handed-over pictures
// wait in a queue: when kMaxWaiting wait, the encoders have fallen that far
// behind, and the slowest recording going is stopped and dropped with one line,
// so that those that keep up go on whole; should the queue still reach
// kMostWaiting, every recording is, and pictures are no longer handed over, so
// that the intro keeps its timing and the memory its bound. The memory of a
// dropped recording is given back to the system.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "linux_host/recording/recorder.h"
#include "linux_host/window/picture_mailbox.h"
#include "linux_host/window/toggled_recording.h"
#include "pc/machine.h"

namespace host {

class WindowRecording final : public pc::MachineObserver {
 public:
  // Five seconds of retraces, and ten.
  static constexpr std::size_t kMaxWaiting = 350;
  static constexpr std::size_t kMostWaiting = 2 * kMaxWaiting;

  // Records the run into `run_recorder` (the --record files; may be null) and
  // starts the recording thread; `tell` hears what each press did, as the
  // terminal does (on the recording thread).
  WindowRecording(Recorder* run_recorder, const pc::Rom& rom,
                  std::function<void(const std::string&)> tell = {});
  ~WindowRecording() override;
  WindowRecording(const WindowRecording&) = delete;
  WindowRecording& operator=(const WindowRecording&) = delete;

  // Ctrl+F7, from any thread: taken at the next retrace start; a recording that
  // starts goes into `folder`.
  void Toggle(const std::filesystem::path& folder) {
    {
      const std::lock_guard lock(folder_mutex_);
      folder_ = folder;
    }
    toggle_asked_ = true;
  }

  // The intro's thread.
  void OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) override;
  void OnRunEnd(const pc::Machine& machine, const pc::RunResult& result) override;

  // Waits until the recordings are finished, after the run.
  void Join();
  // Whether --record files were dropped because the encoders fell behind.
  bool FellBehind() const { return fell_behind_; }

  // One picture handed over.
  struct Handover {
    enum class Kind { kRetrace, kEnd, kStopped };
    Kind kind = Kind::kRetrace;
    std::uint64_t frame = 0;
    pc::Dots time = 0;  // kEnd: when the run ended
    bool key_waiting = false;
    bool toggle = false;
    PictureChanges changes;
    std::vector<std::uint8_t> rows;  // the changed rows, top to bottom
    pc::Palette dac{};               // when changes.palette
    std::uint8_t mode = 0;
    std::vector<std::uint8_t> text;  // when changes.text
  };

 private:
  Handover Changes(const pc::Machine& machine);
  void Push(Handover handover);
  void Work();
  void Apply(const Handover& handover);
  // The --record files that failed, told and dropped.
  void DropFailed();
  // The slowest recording going, told and dropped.
  void DropSlowest();
  // Every recording going, told and dropped.
  void DropBehind();
  void Tell(const std::string& line);

  Recorder* run_recorder_;
  const pc::Rom& rom_;
  std::function<void(const std::string&)> tell_;
  std::atomic<bool> run_going_;  // the --record files are being made
  std::mutex folder_mutex_;
  std::filesystem::path folder_;  // under the lock
  std::atomic<bool> toggle_asked_ = false;

  // The intro's thread: the picture as last handed over, and whether the
  // recording thread's copy is in step with it.
  pc::Picture sent_;
  bool in_step_ = false;

  std::mutex mutex_;
  std::condition_variable handed_over_;
  std::deque<Handover> waiting_;
  bool slow_ = false;    // kMaxWaiting were reached
  bool behind_ = false;  // a picture was not handed over for want of room
  // Presses handed over and not yet taken; while any are, or Ctrl+F7's GIF
  // records, the pictures are handed over.
  std::atomic<int> toggles_waiting_ = 0;
  std::atomic<bool> toggled_going_ = false;

  // The recording thread.
  pc::Picture picture_;
  ToggledRecording toggled_;
  bool fell_behind_ = false;
  std::thread thread_;
};

}  // namespace host
