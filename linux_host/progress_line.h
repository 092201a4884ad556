// The progress line of a long headless run on a terminal: virtual time done of
// the planned time, frames, speed against real time and the real time left,
// redrawn in place on standard error a few times a second once the run has taken
// a second, and cleared at the end. The line is cut to the terminal's width, so
// that it never wraps; on a terminal without escapes (TERM dumb or unset) spaces
// erase what is left of the previous line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "linux_host/options.h"
#include "pc/dot_clock.h"
#include "pc/machine.h"

namespace host {

// Where a headless run is expected to end: at --until, else after the last key,
// the frame that takes it and the closing fade; never after the time limit.
pc::Dots PlannedEnd(const HostOptions& options);

// "12.3s of 30.0s (41%), 862 frames, 312x real time, 0.1s left", of a run that
// goes on: past the plan it stays at 99% and says no time left.
std::string FormatProgress(pc::Dots done, pc::Dots planned, std::uint64_t frames,
                           double real_seconds);

// `text` within `columns`, whole fields dropped from the right (and, should the
// first not fit, whole words of it), so that no number is ever cut.
std::string FitProgress(const std::string& text, std::size_t columns);

// How the line's terminal takes it.
struct ProgressTerminal {
  bool escapes = true;         // ESC[K erases the rest of the line
  std::function<int()> width;  // in columns, now; 0 when not known
};

class ProgressLine final : public pc::MachineObserver {
 public:
  using RealSeconds = std::function<double()>;  // a steady clock
  ProgressLine(pc::Dots planned, std::FILE* out, RealSeconds real_seconds,
               ProgressTerminal terminal = {});

  void OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) override;
  void OnRunEnd(const pc::Machine& machine, const pc::RunResult& result) override;

 private:
  // Puts `text` in place of the line shown.
  void Draw(const std::string& text);

  pc::Dots planned_;
  std::FILE* out_;
  RealSeconds real_seconds_;
  double start_;
  ProgressTerminal terminal_;
  double next_draw_;
  bool drawn_ = false;
  std::size_t drawn_length_ = 0;  // of the line now shown
};

// Standard error's progress line, or nothing when it is not a terminal.
std::unique_ptr<ProgressLine> TerminalProgressLine(pc::Dots planned);

}  // namespace host
