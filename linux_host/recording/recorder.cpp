/*
 * Feeds the pictures of a run to a set of encoders and moves their files into place when it ends.
 * OpenRecordings builds the Recorder; retraces then arrive through OnRetraceStart or TakeRetrace,
 * which turn a frame number into a position and pass it to Offer. OnRunEnd either drops everything
 * or, like Stop and StopWith, leads to End, which finishes the encoders and commits the files.
 * stopped_ shuts out further pictures, while an error in one Recording takes only that one out.
 * Cancel may come from another thread and meets End at commit_mutex_.
 */
#include "linux_host/recording/recorder.h"

#include "linux_host/messages/cannot_write.h"
#include "linux_host/messages/program_name.h"
#include "linux_host/recording/recording_format.h"
#include "linux_host/recording/recording_timeline.h"
#include "linux_host/recording/video_module.h"
#include "pc/keyboard_buffer.h"
#include "pc/retrace.h"

namespace host {
namespace {

// "intro: cannot write "PATH": REASON".
std::string CannotWriteLine(const std::string& path, const std::string& reason) {
  return std::string(ProgramName()) + ": " + CannotWrite(path, reason);
}

// The start of the encoder for `target`'s format, built in or the video
// module's: or nullptr with the error line.
StartEncoder EncoderFor(const RecordingTarget& target, std::string& error) {
  if (target.format == nullptr) {
    error = CannotWriteLine(target.path, "unknown kind of file; name it " + RecordingExtensions());
    return nullptr;
  }
  if (target.format->start != nullptr) return target.format->start;
  return VideoModuleEncoder(target.format->extension, error);
}

}  // namespace

Recorder::Recorder(std::vector<Recording> recordings, std::uint64_t first_retrace)
    : recordings_(std::move(recordings)), first_retrace_(first_retrace) {}

void Recorder::OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) {
  // Also guards the unsigned subtraction: a frame before the first retrace would wrap to a huge
  // position.
  if (stopped_ || frame < first_retrace_) return;
  const std::uint64_t position = frame - first_retrace_;
  // One past the newest retrace, counted even if no encoder wants its picture; 0 means none has
  // come. End works out the last position from it.
  next_position_ = position + 1;
  Offer([&machine] { return machine.TakePicture(); }, machine.rom(),
        RecordingMoment{.position = position,
                        .time = PositionTime(position),
                        .key_waiting = pc::KeyboardBufferCount(machine.keyboard()) > 0});
}

void Recorder::TakeRetrace(std::uint64_t frame, bool key_waiting, const pc::Picture& picture,
                           const pc::Rom& rom) {
  if (stopped_ || frame < first_retrace_) return;
  const std::uint64_t position = frame - first_retrace_;
  next_position_ = position + 1;
  Offer([&picture] { return picture; }, rom,
        RecordingMoment{
            .position = position, .time = PositionTime(position), .key_waiting = key_waiting});
}

void Recorder::OnRunEnd(const pc::Machine& machine, const pc::RunResult& result) {
  // A run stopped by a signal did not get to its end: its recordings would look
  // whole and be short, so they are dropped with their temporary files.
  if (result.end == pc::RunResult::End::kStopped) {
    Drop();
    return;
  }
  Stop(machine);
}

void Recorder::Stop(const pc::Machine& machine) {
  if (stopped_) return;
  End(
      machine.Now(), [&machine] { return machine.TakePicture(); }, machine.rom());
}

void Recorder::StopWith(const pc::Picture& picture, const pc::Rom& rom, pc::Dots now) {
  if (stopped_) return;
  End(
      now, [&picture] { return picture; }, rom);
}

std::vector<std::string> Recorder::Drop() {
  std::vector<std::string> paths;
  if (!stopped_) {
    for (const Recording& recording : recordings_) {
      if (recording.encoder) paths.push_back(recording.file->path());
    }
  }
  stopped_ = true;
  // Within each Recording the encoder is destroyed before the file, as members go in reverse order
  // of declaration.
  recordings_.clear();
  return paths;
}

void Recorder::End(pc::Dots now, const TakePicture& take, const pc::Rom& rom) {
  ending_ = true;
  const pc::Dots start = pc::RetraceStartTime(first_retrace_);
  if (now < start) {
    stopped_ = true;
    for (Recording& recording : recordings_) {
      recording.encoder.reset();
      if (!recording.error) {
        recording.error = "the run ended before the recording's start; nothing was written";
      }
    }
    return;
  }
  // A run that ended at a retrace start ends on that retrace's picture.
  const bool again = next_position_ > 0 && now == start + PositionTime(next_position_ - 1);
  const std::uint64_t last = again ? next_position_ - 1 : next_position_;
  Offer(take, rom,
        RecordingMoment{.position = last, .time = now - start, .last = true, .again = again});
  stopped_ = true;
  for (Recording& recording : recordings_) {
    if (cancelled_) break;
    // DropOne leaves an error and no encoder, so the test of error also keeps a null encoder from
    // being called.
    if (!recording.error) recording.error = recording.encoder->Finish(last + 1);
    // Freed first, so that the encoder has closed the file before it moves.
    recording.encoder.reset();
  }
  // Files written in place first, as they cannot be dropped once written: a
  // signal stops the writing into a pipe, and one cut short says so.
  for (Recording& recording : recordings_) {
    // The mutex is not held yet: writing into a pipe can block, and Cancel must still be able to
    // set cancelled_ meanwhile.
    if (cancelled_) break;
    if (!recording.error && recording.file->in_place()) {
      recording.error = recording.file->Commit(&cancelled_);
    }
  }
  // Held from the look at cancelled_ until committed_ is set, so Cancel comes wholly before or
  // wholly after the moves: before, nothing more is committed; after, it returns false.
  const std::lock_guard lock(commit_mutex_);
  if (cancelled_) {
    // A file cut short stays in the list, so that Errors can still tell of it.
    std::erase_if(recordings_,
                  [](const Recording& recording) { return !recording.file->cut_short(); });
    return;
  }
  for (Recording& recording : recordings_) {
    if (!recording.error) recording.error = recording.file->Commit();
  }
  committed_ = true;
}

bool Recorder::Cancel() {
  const std::lock_guard lock(commit_mutex_);
  if (committed_) return false;
  // Only the flag is set here; the recordings stay untouched, as the other thread may be using
  // them.
  cancelled_ = true;
  return true;
}

void Recorder::Offer(const TakePicture& take, const pc::Rom& rom, const RecordingMoment& moment) {
  std::optional<pc::Picture> picture;
  for (Recording& recording : recordings_) {
    if (recording.error || !recording.encoder->Wants(moment)) continue;
    // Taken at most once for a moment and shared by the encoders, and not at all when none wants
    // it.
    if (!picture) picture = take();
    // The clock starts after the picture is taken, so busy holds only the encoder's own time.
    const auto start = std::chrono::steady_clock::now();
    recording.error = recording.encoder->Add(*picture, rom, moment);
    recording.busy += std::chrono::steady_clock::now() - start;
    ++recording.offered;
  }
}

std::vector<std::string> Recorder::Errors() const {
  std::vector<std::string> lines;
  for (const Recording& recording : recordings_) {
    if (recording.error) lines.push_back(CannotWriteLine(recording.file->path(), *recording.error));
  }
  return lines;
}

std::vector<std::string> Recorder::DropFailed() {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < recordings_.size(); ++i) {
    const Recording& recording = recordings_[i];
    // An error with a live encoder marks a failure not yet told; DropOne frees the encoder, so the
    // next call passes it over, while Errors still lists it.
    if (!recording.error || !recording.encoder) continue;
    const std::string error = *recording.error;
    lines.push_back(CannotWriteLine(recording.file->path(), error));
    DropOne(i, error);
  }
  return lines;
}

std::optional<Recorder::Slowest> Recorder::SlowestGoing() const {
  std::optional<Slowest> slowest;
  if (stopped_) return slowest;
  for (std::size_t i = 0; i < recordings_.size(); ++i) {
    const Recording& recording = recordings_[i];
    if (recording.error || !recording.encoder) continue;
    // 30 ms over 10 pictures is 3 ms; a recording without pictures counts as 0, which avoids a
    // division by zero. On a tie the earlier recording stays.
    const std::chrono::nanoseconds per_picture =
        recording.offered == 0 ? std::chrono::nanoseconds{}
                               : recording.busy / static_cast<std::int64_t>(recording.offered);
    if (!slowest || per_picture > slowest->per_picture) {
      slowest = Slowest{.index = i, .per_picture = per_picture, .path = recording.file->path()};
    }
  }
  return slowest;
}

void Recorder::DropOne(std::size_t index, const std::string& reason) {
  Recording& recording = recordings_[index];
  recording.error = reason;
  recording.encoder.reset();
  // A file never created in place of the one made: the temporary file goes
  // with the old, and nothing is ever committed for it.
  recording.file = std::make_unique<AtomicFile>(recording.file->path());
}

OpenedRecordings OpenRecordings(const std::vector<RecordingTarget>& targets,
                                const RecordingSettings& settings, std::uint64_t first_retrace) {
  // Every encoder found first, so that a missing one is told before any file is made.
  std::vector<StartEncoder> starts;
  for (const RecordingTarget& target : targets) {
    std::string error;
    starts.push_back(EncoderFor(target, error));
    // EncoderFor has already made a whole line of this error, while the reasons from Create and
    // the encoder below are bare and get wrapped.
    if (starts.back() == nullptr) return {nullptr, error};
  }
  std::vector<Recording> recordings;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    Recording recording;
    recording.file = std::make_unique<AtomicFile>(targets[i].path);
    if (std::optional<std::string> error = recording.file->Create()) {
      // Leaving early destroys the recordings opened so far, their encoders and files with them.
      return {nullptr, CannotWriteLine(targets[i].path, *error)};
    }
    std::string error;
    recording.encoder =
        starts[i](EncoderStart{recording.file->write_path(), settings, first_retrace}, error);
    if (!recording.encoder) return {nullptr, CannotWriteLine(targets[i].path, error)};
    recordings.push_back(std::move(recording));
  }
  return {std::make_unique<Recorder>(std::move(recordings), first_retrace), std::nullopt};
}

}  // namespace host
