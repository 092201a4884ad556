// The progress line of a long headless run on a terminal: virtual time done of
// the planned time, frames, speed against real time and the real time left,
// redrawn in place on standard error a few times a second once the run has taken
// a second, and cleared at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "pc/dot_clock.h"
#include "pc/machine.h"

namespace host {

// "12.3s of 30.0s (41%), 862 frames, 312x real time, 0.1s left".
std::string FormatProgress(pc::Dots done, pc::Dots planned, std::uint64_t frames,
                           double real_seconds);

class ProgressLine final : public pc::MachineObserver {
 public:
  using RealSeconds = std::function<double()>;  // a steady clock
  ProgressLine(pc::Dots planned, std::FILE* out, RealSeconds real_seconds);

  void OnRetraceStart(const pc::Machine& machine, std::uint64_t frame) override;
  void OnRunEnd(const pc::Machine& machine, const pc::RunResult& result) override;

 private:
  pc::Dots planned_;
  std::FILE* out_;
  RealSeconds real_seconds_;
  double start_;
  double next_draw_;
  bool drawn_ = false;
};

// Standard error's progress line, or nothing when it is not a terminal.
std::unique_ptr<ProgressLine> TerminalProgressLine(pc::Dots planned);

}  // namespace host
