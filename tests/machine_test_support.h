// A stand-in PC on a virtual clock for tests that run tiny programs on it: a
// fixture with the machine and its trace, and the keys those tests schedule.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pc/clock.h"
#include "pc/machine.h"
#include "tests/support/trace_capture.h"
#include "tests/support/when.h"

namespace pc {

using test_support::AtFrame;
using test_support::AtTime;

inline KeyInput Key(std::uint8_t code, std::uint8_t scan) {
  return {false, {code, scan}};
}
inline KeyInput BreakKey() {
  return {true, {}};
}

class MachineTest : public ::testing::Test {
 protected:
  // Sends the trace to memory; Trace() returns what was written.
  void RecordTrace() { machine_.SetTrace(trace_.file()); }
  std::string Trace() const { return trace_.Text(); }

 private:
  test_support::TraceCapture trace_;  // made first, so it outlives the machine

 protected:
  VirtualClock clock_;
  Machine machine_{clock_};
};

}  // namespace pc
