/*
 * Turns key presses into one recording at a time, with `recorder_` as the whole state: set while
 * one is going, null otherwise. Toggle opens or finishes it, TakeRetrace feeds it between presses,
 * and End or Drop closes it when the run is over. Each outcome goes to the terminal, and Start,
 * Stop and a failed write also pass theirs to `tell_`.
 */
#include "linux_host/window/toggled_recording.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "linux_host/messages/program_name.h"
#include "linux_host/recording/recording_format.h"
#include "linux_host/window/screenshot.h"
#include "pc/retrace.h"

namespace host {

void ToggledRecording::Toggle(std::uint64_t frame, const pc::Picture& picture, const pc::Rom& rom,
                              const std::filesystem::path& folder) {
  if (recorder_) {
    Stop(picture, rom, pc::RetraceStartTime(frame));
  } else {
    // Only the frame number goes to the new recorder; pictures reach it through TakeRetrace.
    Start(frame, folder);
  }
}

void ToggledRecording::TakeRetrace(std::uint64_t frame, bool key_waiting,
                                   const pc::Picture& picture, const pc::Rom& rom) {
  if (!recorder_) return;
  recorder_->TakeRetrace(frame, key_waiting, picture, rom);
  // A write that failed is told at once, and the recording dropped.
  const std::vector<std::string> failed = recorder_->DropFailed();
  if (failed.empty()) return;
  // Reset before Tell, so that going() is already false when the callback runs, and the next press
  // starts afresh.
  recorder_.reset();
  const std::string line = failed.front() + "; stopped, and dropped";
  std::fprintf(stderr, "%s\n", line.c_str());
  Tell(line);
}

std::optional<std::chrono::nanoseconds> ToggledRecording::PerPicture() const {
  if (!recorder_) return std::nullopt;
  // Empty too while a recording is going, if the recorder has no figure to give.
  const std::optional<Recorder::Slowest> slowest = recorder_->SlowestGoing();
  if (!slowest) return std::nullopt;
  return slowest->per_picture;
}

void ToggledRecording::End(const pc::Picture& picture, const pc::Rom& rom, pc::Dots now) {
  if (recorder_) Stop(picture, rom, now);
}

std::optional<std::string> ToggledRecording::Drop() {
  if (!recorder_) return std::nullopt;
  recorder_->Drop();
  recorder_.reset();
  // `path_` outlives the recorder, so it still names the dropped recording.
  return path_;
}

void ToggledRecording::Start(std::uint64_t frame, const std::filesystem::path& folder) {
  std::filesystem::path name = ScreenshotFileName(std::chrono::system_clock::now());
  name.replace_extension(".gif");
  name = folder / name;
  std::error_code error;
  path_ = std::filesystem::absolute(name, error).string();
  // With an error code, absolute() gives an empty path on failure instead of throwing; the name as
  // built then serves.
  if (error) path_ = name.string();
  OpenedRecordings opened =
      OpenRecordings({{path_, RecordingFormatOf(path_)}}, RecordingSettings{}, frame);
  if (opened.error) {
    std::fprintf(stderr, "%s\n", opened.error->c_str());
    Tell(*opened.error);
    // `recorder_` stays null, so the next press tries to start again.
    return;
  }
  recorder_ = std::move(opened.recorder);
  const std::string started = "recording " + path_ + " (Ctrl+F7 stops)";
  std::printf("%s\n", started.c_str());
  std::fflush(stdout);
  Tell(started);
}

void ToggledRecording::Stop(const pc::Picture& picture, const pc::Rom& rom, pc::Dots now) {
  recorder_->StopWith(picture, rom, now);
  // Read after StopWith, to include what goes wrong in finishing, and before the reset destroys
  // the recorder.
  const std::vector<std::string> errors = recorder_->Errors();
  recorder_.reset();
  for (const std::string& line : errors) std::fprintf(stderr, "%s\n", line.c_str());
  if (errors.empty()) {
    std::printf("%s\n", path_.c_str());
    std::fflush(stdout);
    Tell("recording saved as " + path_);
  } else {
    Tell(errors.front());
  }
}

// Lines begin with the program's name, which the title has already.
void ToggledRecording::Tell(const std::string& line) {
  // Calling an empty std::function would throw, and the constructor's default is one.
  if (tell_) tell_(WithoutProgramName(line));
}

}  // namespace host
