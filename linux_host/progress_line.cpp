#include "linux_host/progress_line.h"

#include <unistd.h>

#include <chrono>
#include <memory>

namespace host {
namespace {

constexpr double kFirstDrawSeconds = 1.0;
constexpr double kRedrawSeconds = 0.2;
// The real clock is read every this many retraces, which at the slowest
// recording speed is still several times a second.
constexpr std::uint64_t kRetracesPerLook = 8;

std::string Seconds(double seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%dh%02dm", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60) % 60);
  } else if (seconds >= 60) {
    std::snprintf(text, sizeof text, "%dm%02ds", static_cast<int>(seconds / 60),
                  static_cast<int>(seconds) % 60);
  } else {
    std::snprintf(text, sizeof text, "%.1fs", seconds);
  }
  return text;
}

}  // namespace

std::string FormatProgress(pc::Dots done, pc::Dots planned, std::uint64_t frames,
                           double real_seconds) {
  const double done_seconds = static_cast<double>(done) / pc::kDotsPerSecond;
  const double planned_seconds = static_cast<double>(planned) / pc::kDotsPerSecond;
  const double speed = real_seconds > 0 ? done_seconds / real_seconds : 0;
  const int percent = planned > 0 ? static_cast<int>(done * 100 / planned) : 100;
  std::string text = Seconds(done_seconds) + " of " + Seconds(planned_seconds) + " (" +
                     std::to_string(percent) + "%), " + std::to_string(frames) + " frames";
  if (speed > 0) {
    char rate[32];
    std::snprintf(rate, sizeof rate, ", %.0fx real time", speed);
    text += rate;
    const double left = done < planned ? (planned_seconds - done_seconds) / speed : 0;
    text += ", " + Seconds(left) + " left";
  }
  return text;
}

ProgressLine::ProgressLine(pc::Dots planned, std::FILE* out, RealSeconds real_seconds)
    : planned_(planned),
      out_(out),
      real_seconds_(std::move(real_seconds)),
      start_(real_seconds_()),
      next_draw_(start_ + kFirstDrawSeconds) {}

void ProgressLine::OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) {
  if (frame % kRetracesPerLook != 0) return;
  const double now = real_seconds_();
  if (now < next_draw_) return;
  next_draw_ = now + kRedrawSeconds;
  // Back to the line's start, the new text, and the rest of the old one erased.
  std::fprintf(out_, "\r%s\033[K",
               FormatProgress(machine.Now(), planned_, frame, now - start_).c_str());
  std::fflush(out_);
  drawn_ = true;
}

void ProgressLine::OnRunEnd(const pc::Machine& /*machine*/, const pc::RunResult& /*result*/) {
  if (!drawn_) return;
  std::fputs("\r\033[K", out_);
  std::fflush(out_);
}

std::unique_ptr<ProgressLine> TerminalProgressLine(pc::Dots planned) {
  if (isatty(STDERR_FILENO) == 0) return nullptr;
  return std::make_unique<ProgressLine>(planned, stderr, [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  });
}

}  // namespace host
