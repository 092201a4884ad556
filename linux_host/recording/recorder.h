// --record: recordings of a run's pictures, each made by an encoder for its
// format and written through an AtomicFile. A Recorder watches the machine on
// the program's thread, or is handed the pictures by another thread (the
// window's recording thread), and hands each encoder the pictures it asks for,
// with their place on the recording's timeline (recording_timeline.h).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "linux_host/files/atomic_file.h"
#include "linux_host/recording/recording_encoder.h"
#include "linux_host/recording/recording_format.h"
#include "pc/machine.h"
#include "pc/when.h"

namespace host {

// One file being recorded.
struct Recording {
  std::unique_ptr<AtomicFile> file;
  std::unique_ptr<RecordingEncoder> encoder;
  std::optional<std::string> error;  // the first failure; nothing is written after it
  // The time its encoder took, and the pictures it was offered.
  std::chrono::nanoseconds busy{};
  std::uint64_t offered = 0;
};

class Recorder final : public pc::MachineObserver {
 public:
  // Recordings whose first picture is that of retrace start `first_retrace`.
  explicit Recorder(std::vector<Recording> recordings, std::uint64_t first_retrace = 1);

  void OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) override;
  void OnRunEnd(const pc::Machine& machine, const pc::RunResult& result) override;
  // Ends the recordings now, with the machine's present picture as the last.
  void Stop(const pc::Machine& machine);
  // From any thread, at any moment: the recordings are dropped, also while their
  // ends are written. False when they are in their places already.
  bool Cancel();
  // Whether the run has ended and the recordings' ends are being written.
  bool Ending() const { return ending_; }

  // The same from pictures handed over: `picture` is that of retrace start
  // `frame`, or the last.
  void TakeRetrace(std::uint64_t frame, bool key_waiting, const pc::Picture& picture,
                   const pc::Rom& rom);
  void StopWith(const pc::Picture& picture, const pc::Rom& rom, pc::Dots now);
  // Drops the recordings unfinished, with their temporary files, as after a
  // signal: the paths of those that were going.
  std::vector<std::string> Drop();

  // "intro: cannot write "x.gif": ..." for each failed recording; empty when all
  // were written.
  std::vector<std::string> Errors() const;

  // From the thread that hands the pictures over, between two of them: each
  // recording that failed since the last call, stopped and dropped with its
  // temporary file and its encoder's memory, as its error line; the others go on.
  std::vector<std::string> DropFailed();
  // The going recording whose encoder took the most time a picture, and that
  // time; nothing when none is going.
  struct Slowest {
    std::size_t index = 0;
    std::chrono::nanoseconds per_picture{};
    std::string path;
  };
  std::optional<Slowest> SlowestGoing() const;
  // Stops recording `index` and drops it as DropFailed does, `reason` its error.
  void DropOne(std::size_t index, const std::string& reason);

 private:
  using TakePicture = std::function<pc::Picture()>;
  void Offer(const TakePicture& take, const pc::Rom& rom, const RecordingMoment& moment);
  // The last picture, taken at `now`, then every recording finished.
  void End(pc::Dots now, const TakePicture& take, const pc::Rom& rom);

  std::vector<Recording> recordings_;
  std::uint64_t first_retrace_;
  std::uint64_t next_position_ = 0;
  bool stopped_ = false;
  std::mutex commit_mutex_;  // between Cancel and the recordings moved into place
  std::atomic<bool> cancelled_ = false;
  std::atomic<bool> ending_ = false;
  bool committed_ = false;
};

// Opens every --record file and starts its encoder, before the run: a Recorder,
// or the error line of the first that cannot be written.
struct OpenedRecordings {
  std::unique_ptr<Recorder> recorder;
  std::optional<std::string> error;
};
OpenedRecordings OpenRecordings(const std::vector<RecordingTarget>& targets,
                                const RecordingSettings& settings, std::uint64_t first_retrace = 1);

}  // namespace host
