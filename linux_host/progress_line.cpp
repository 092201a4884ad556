/*
 * Turns a run's virtual time and frame count into one status line and keeps it current in place.
 * Each retrace passes a cheap frame-count test and then a clock test in OnRetraceStart; what gets
 * through is worded by FormatProgress, shortened by FitProgress when the width is known, and put
 * out by Draw. Draw records what it left on the terminal, which the next Draw needs to erase
 * leftovers and OnRunEnd needs to know whether there is anything to clear.
 */
#include "linux_host/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "intro/palette_stages.h"
#include "linux_host/run_checks.h"

namespace host {
namespace {

constexpr double kFirstDrawSeconds = 1.0;
constexpr double kRedrawSeconds = 0.2;
// The real clock is read every this many retraces, which at the slowest
// recording speed is still several times a second.
constexpr std::uint64_t kRetracesPerLook = 8;

// Minutes and seconds are truncated, not rounded: 125.9 gives "2m05s" and 3725 gives "1h02m".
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

pc::Dots PlannedEnd(const HostOptions& options) {
  if (options.until) {
    return std::min(ArrivalTime(*options.until).value_or(options.time_limit), options.time_limit);
  }
  constexpr pc::Dots kAfterTheKey =
      pc::kDotsPerFrame + pc::Dots{kClosingFadeMilliseconds} * pc::kDotsPerMillisecond;
  pc::Dots end = 0;
  for (const ScheduledInput& key : options.keys) {
    const std::optional<pc::Dots> arrival = ArrivalTime(key.when);
    pc::Dots after = 0;
    // A key without a known arrival, or one so late that the sum overflows, makes the whole plan
    // fall back to the time limit.
    if (!arrival || __builtin_add_overflow(*arrival, kAfterTheKey, &after)) {
      return options.time_limit;
    }
    end = std::max(end, after);
  }
  return std::min(end, options.time_limit);
}

std::string FormatProgress(pc::Dots done, pc::Dots planned, std::uint64_t frames,
                           double real_seconds) {
  const double done_seconds = static_cast<double>(done) / pc::kDotsPerSecond;
  const double planned_seconds = static_cast<double>(planned) / pc::kDotsPerSecond;
  const double speed = real_seconds > 0 ? done_seconds / real_seconds : 0;
  // Integer division rounds down, so 299 of 300 gives 99 and 100 is never shown before the end.
  const int percent = done < planned ? static_cast<int>(done * 100 / planned) : 99;
  std::string text = Seconds(done_seconds) + " of " + Seconds(planned_seconds) + " (" +
                     std::to_string(percent) + "%), " + std::to_string(frames) + " frames";
  // Speed is 0 while no real or no virtual time has passed; skipping this part also avoids
  // dividing by it below.
  if (speed > 0) {
    char rate[32];
    // Below real time the speed keeps a decimal, so that it never reads 0x.
    const int decimals = speed >= 1 ? 0 : speed >= 0.1 ? 1 : 2;
    std::snprintf(rate, sizeof rate, ", %.*fx real time", decimals, speed);
    text += rate;
    // A run that goes on has time left, however little: never "0.0s left".
    if (done < planned) {
      text += ", " + Seconds(std::max((planned_seconds - done_seconds) / speed, 0.1)) + " left";
    }
  }
  return text;
}

std::string FitProgress(const std::string& text, std::size_t columns) {
  if (text.size() <= columns) return text;
  // All comma cuts are tried from the right before any space. With the header's example line, 40
  // columns cut at index 32, after "862 frames"; 16 columns fit no comma cut, so the space at 14
  // leaves "12.3s of 30.0s".
  for (const std::string_view separator : {", ", " "}) {
    // Stopping at 0 keeps end - 1 from wrapping round and searching the whole text again.
    for (std::size_t end = text.rfind(separator); end != std::string::npos && end > 0;
         end = text.rfind(separator, end - 1)) {
      if (end <= columns) return text.substr(0, end);
    }
  }
  return "";
}

// The initialisers rely on the members' declaration order: real_seconds_ must come before start_,
// which calls it, and start_ before next_draw_.
ProgressLine::ProgressLine(pc::Dots planned, std::FILE* out, RealSeconds real_seconds,
                           ProgressTerminal terminal)
    : planned_(planned),
      out_(out),
      real_seconds_(std::move(real_seconds)),
      start_(real_seconds_()),
      terminal_(std::move(terminal)),
      next_draw_(start_ + kFirstDrawSeconds) {}

void ProgressLine::OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) {
  if (frame % kRetracesPerLook != 0) return;
  const double now = real_seconds_();
  if (now < next_draw_) return;
  // Counted from this draw, not from the missed deadline, so a late retrace causes no burst of
  // redraws.
  next_draw_ = now + kRedrawSeconds;
  std::string text = FormatProgress(machine.Now(), planned_, frame, now - start_);
  // One column short of the width: a line that fills the last column wraps
  // on some terminals.
  const int width = terminal_.width ? terminal_.width() : 0;
  if (width > 0) text = FitProgress(text, static_cast<std::size_t>(width - 1));
  Draw(text);
}

void ProgressLine::OnRunEnd(const pc::Machine& /*machine*/, const pc::RunResult& /*result*/) {
  if (!drawn_) return;
  Draw("");
  // Without escapes the erasing spaces leave the cursor after them; with escapes it is already at
  // the line's start.
  if (!terminal_.escapes) std::fputc('\r', out_);
  std::fflush(out_);
}

void ProgressLine::Draw(const std::string& text) {
  // Back to the line's start, the new text, and the rest of the old one erased.
  std::fputc('\r', out_);
  std::fputs(text.c_str(), out_);
  if (terminal_.escapes) {
    std::fputs("\033[K", out_);
  } else if (drawn_length_ > text.size()) {
    // Pads with the difference only: 50 characters over 59 add 9 spaces.
    std::fprintf(out_, "%*s", static_cast<int>(drawn_length_ - text.size()), "");
  }
  std::fflush(out_);
  drawn_length_ = text.size();
  drawn_ = true;
}

std::unique_ptr<ProgressLine> TerminalProgressLine(pc::Dots planned) {
  if (isatty(STDERR_FILENO) == 0) return nullptr;
  const char* term = std::getenv("TERM");
  ProgressTerminal terminal{
      .escapes = term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0, .width = [] {
        winsize size{};
        // Asked again at each draw, so a resized terminal is followed.
        return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? static_cast<int>(size.ws_col) : 0;
      }};
  return std::make_unique<ProgressLine>(
      planned, stderr,
      [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
      },
      std::move(terminal));
}

}  // namespace host
