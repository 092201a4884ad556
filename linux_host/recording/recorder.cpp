#include "linux_host/recording/recorder.h"

#include "linux_host/messages/program_name.h"
#include "linux_host/recording/recording_format.h"
#include "linux_host/recording/video_module.h"
#include "pc/keyboard_buffer.h"

namespace host {
namespace {

// "intro: cannot write "PATH": REASON".
std::string CannotWrite(const std::string& path, const std::string& reason) {
  return std::string(ProgramName()) + ": cannot write \"" + path + "\": " + reason;
}

// The start of the encoder for `path`'s format: or nullptr with the error line.
StartEncoder EncoderFor(const std::string& path, std::string& error) {
  const RecordingFormat* format = RecordingFormatOf(path);
  if (format == nullptr) {
    error = CannotWrite(path, "unknown kind of file; name it " + RecordingExtensions());
    return nullptr;
  }
  if (format->start != nullptr) return format->start;
  return VideoModuleEncoder(format->extension, error);
}

}  // namespace

Recorder::Recorder(std::vector<Recording> recordings, std::uint64_t first_retrace)
    : recordings_(std::move(recordings)), first_retrace_(first_retrace) {}

void Recorder::OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) {
  if (stopped_ || frame < first_retrace_) return;
  const std::uint64_t position = frame - first_retrace_;
  next_position_ = position + 1;
  Offer([&machine] { return machine.TakePicture(); }, machine.rom(),
        RecordingMoment{.position = position,
                        .key_waiting = pc::KeyboardBufferCount(machine.keyboard()) > 0});
}

void Recorder::TakeRetrace(std::uint64_t frame, bool key_waiting, const pc::Picture& picture,
                           const pc::Rom& rom) {
  if (stopped_ || frame < first_retrace_) return;
  const std::uint64_t position = frame - first_retrace_;
  next_position_ = position + 1;
  Offer([&picture] { return picture; }, rom,
        RecordingMoment{.position = position, .key_waiting = key_waiting});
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
  Offer([&machine] { return machine.TakePicture(); }, machine.rom(),
        RecordingMoment{.position = next_position_, .last = true});
  Finish();
}

void Recorder::StopWith(const pc::Picture& picture, const pc::Rom& rom) {
  if (stopped_) return;
  Offer([&picture] { return picture; }, rom,
        RecordingMoment{.position = next_position_, .last = true});
  Finish();
}

std::vector<std::string> Recorder::Drop() {
  std::vector<std::string> paths;
  if (!stopped_) {
    for (const Recording& recording : recordings_) paths.push_back(recording.file->path());
  }
  stopped_ = true;
  recordings_.clear();
  return paths;
}

void Recorder::Finish() {
  const std::uint64_t last = next_position_;
  stopped_ = true;
  for (Recording& recording : recordings_) {
    if (!recording.error) recording.error = recording.encoder->Finish(last + 1);
    // Freed first, so that the encoder has closed the file before it moves.
    recording.encoder.reset();
    if (!recording.error) recording.error = recording.file->Commit();
  }
}

void Recorder::Offer(const TakePicture& take, const pc::Rom& rom, const RecordingMoment& moment) {
  std::optional<pc::Picture> picture;
  for (Recording& recording : recordings_) {
    if (recording.error || !recording.encoder->Wants(moment)) continue;
    if (!picture) picture = take();
    recording.error = recording.encoder->Add(*picture, rom, moment);
  }
}

std::vector<std::string> Recorder::Errors() const {
  std::vector<std::string> lines;
  for (const Recording& recording : recordings_) {
    if (recording.error) lines.push_back(CannotWrite(recording.file->path(), *recording.error));
  }
  return lines;
}

OpenedRecordings OpenRecordings(const std::vector<std::string>& paths,
                                const RecordingSettings& settings, std::uint64_t first_retrace) {
  // Every encoder found first, so that a missing one is told before any file is made.
  std::vector<StartEncoder> starts;
  for (const std::string& path : paths) {
    std::string error;
    starts.push_back(EncoderFor(path, error));
    if (starts.back() == nullptr) return {nullptr, error};
  }
  std::vector<Recording> recordings;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    Recording recording;
    recording.file = std::make_unique<AtomicFile>(paths[i]);
    if (std::optional<std::string> error = recording.file->Create()) {
      return {nullptr, CannotWrite(paths[i], *error)};
    }
    std::string error;
    recording.encoder =
        starts[i](EncoderStart{recording.file->write_path(), settings, first_retrace}, error);
    if (!recording.encoder) return {nullptr, CannotWrite(paths[i], error)};
    recordings.push_back(std::move(recording));
  }
  return {std::make_unique<Recorder>(std::move(recordings), first_retrace), std::nullopt};
}

}  // namespace host
