#include "linux_host/recording/recorder.h"

#include "linux_host/messages/program_name.h"
#include "linux_host/recording/recording_format.h"
#include "pc/keyboard_buffer.h"

namespace host {
namespace {

// "intro: cannot write "PATH": REASON".
std::string CannotWrite(const std::string& path, const std::string& reason) {
  return std::string(ProgramName()) + ": cannot write \"" + path + "\": " + reason;
}

// Makes the encoder for `format`, whose file `recording.file` holds: the reason
// when the encoder cannot start. Positions count from `first_retrace`.
std::optional<std::string> StartRecording(const RecordingFormat* format,
                                          const RecordingSettings& settings,
                                          std::uint64_t first_retrace, Recording& recording) {
  if (format == nullptr) return "unknown kind of file; name it " + RecordingExtensions();
  std::string error;
  recording.encoder =
      format->start(EncoderStart{recording.file->write_path(), settings, first_retrace}, error);
  if (!recording.encoder) return error;
  return std::nullopt;
}

}  // namespace

Recorder::Recorder(std::vector<Recording> recordings, std::uint64_t first_retrace)
    : recordings_(std::move(recordings)), first_retrace_(first_retrace) {}

void Recorder::OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) {
  if (stopped_ || frame < first_retrace_) return;
  const std::uint64_t position = frame - first_retrace_;
  next_position_ = position + 1;
  Offer(machine, RecordingMoment{.position = position,
                                 .key_waiting = pc::KeyboardBufferCount(machine.keyboard()) > 0});
}

void Recorder::OnRunEnd(const pc::Machine& machine, const pc::RunResult& result) {
  // A run stopped by a signal did not get to its end: its recordings would look
  // whole and be short, so they are dropped with their temporary files.
  if (result.end == pc::RunResult::End::kStopped) {
    stopped_ = true;
    recordings_.clear();
    return;
  }
  Stop(machine);
}

void Recorder::Stop(const pc::Machine& machine) {
  if (stopped_) return;
  const std::uint64_t last = next_position_;
  Offer(machine, RecordingMoment{.position = last, .last = true});
  stopped_ = true;
  for (Recording& recording : recordings_) {
    if (!recording.error) recording.error = recording.encoder->Finish(last + 1);
    // Freed first, so that the encoder has closed the file before it moves.
    recording.encoder.reset();
    if (!recording.error) recording.error = recording.file->Commit();
  }
}

void Recorder::Offer(const pc::Machine& machine, const RecordingMoment& moment) {
  std::optional<pc::Picture> picture;
  for (Recording& recording : recordings_) {
    if (recording.error || !recording.encoder->Wants(moment)) continue;
    if (!picture) picture = machine.TakePicture();
    recording.error = recording.encoder->Add(*picture, machine.rom(), moment);
  }
}

std::vector<std::string> Recorder::Errors() const {
  std::vector<std::string> lines;
  for (const Recording& recording : recordings_) {
    if (recording.error) lines.push_back(CannotWrite(recording.file->path(), *recording.error));
  }
  return lines;
}

OpenedRecordings OpenRecordings(const std::vector<RecordingTarget>& targets,
                                const RecordingSettings& settings, std::uint64_t first_retrace) {
  std::vector<Recording> recordings;
  for (const RecordingTarget& target : targets) {
    Recording recording;
    recording.file = std::make_unique<AtomicFile>(target.path);
    std::optional<std::string> error = recording.file->Create();
    if (!error) error = StartRecording(target.format, settings, first_retrace, recording);
    if (error) return {nullptr, CannotWrite(target.path, *error)};
    recordings.push_back(std::move(recording));
  }
  return {std::make_unique<Recorder>(std::move(recordings), first_retrace), std::nullopt};
}

}  // namespace host
