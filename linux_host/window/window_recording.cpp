#include "linux_host/window/window_recording.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "linux_host/messages/program_name.h"
#include "linux_host/window/screenshot.h"

namespace host {

void WindowRecording::OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) {
  if (toggle_asked_.exchange(false)) {
    if (recorder_) {
      Stop(machine);
    } else {
      Start(machine, frame);
    }
  }
  if (recorder_) recorder_->OnRetraceStart(machine, frame);
}

void WindowRecording::OnRunEnd(const pc::Machine& machine, const pc::RunResult& result) {
  if (!recorder_) return;
  if (result.end == pc::RunResult::End::kStopped) {
    // Stopped by a signal: the recorder drops what it has.
    recorder_->OnRunEnd(machine, result);
    recorder_.reset();
    return;
  }
  Stop(machine);
}

void WindowRecording::Start(const pc::Machine& /*machine*/, std::uint64_t frame) {
  std::filesystem::path name = ScreenshotFileName(std::chrono::system_clock::now());
  name.replace_extension(".gif");
  {
    const std::lock_guard lock(folder_mutex_);
    name = folder_ / name;
  }
  std::error_code error;
  path_ = std::filesystem::absolute(name, error).string();
  if (error) path_ = name.string();
  OpenedRecordings opened = OpenRecordings({path_}, RecordingSettings{}, frame);
  if (opened.error) {
    std::fprintf(stderr, "%s\n", opened.error->c_str());
    Tell(*opened.error);
    return;
  }
  recorder_ = std::move(opened.recorder);
  const std::string started = "recording " + path_ + " (Ctrl+F7 stops)";
  std::printf("%s\n", started.c_str());
  std::fflush(stdout);
  Tell(started);
}

void WindowRecording::Stop(const pc::Machine& machine) {
  recorder_->Stop(machine);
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
void WindowRecording::Tell(const std::string& line) {
  if (!tell_) return;
  const std::string prefix = std::string(ProgramName()) + ": ";
  tell_(line.starts_with(prefix) ? line.substr(prefix.size()) : line);
}

}  // namespace host
