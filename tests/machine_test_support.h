// A stand-in PC on a virtual clock for tests that run tiny programs on it. The
// programs are plain functions; they reach the machine under test through
// `TestMachine()` for what the lowest layer does not offer (the time, the card).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/clock.h"
#include "pc/machine.h"

namespace pc {

inline Machine*& TestMachinePointer() {
  static Machine* machine = nullptr;
  return machine;
}
inline Machine& TestMachine() {
  return *TestMachinePointer();
}

inline When AtTime(Dots time) {
  return {When::Kind::kTime, time, 0};
}
inline When AtFrame(std::uint64_t frame) {
  return {When::Kind::kFrame, 0, frame};
}
inline KeyInput Key(std::uint8_t code, std::uint8_t scan) {
  return {false, {code, scan}};
}
inline KeyInput BreakKey() {
  return {true, {}};
}

class MachineTest : public ::testing::Test {
 protected:
  MachineTest() { TestMachinePointer() = &machine_; }
  ~MachineTest() override {
    TestMachinePointer() = nullptr;
    if (trace_ != nullptr) std::fclose(trace_);
    std::free(trace_text_);
  }

  // Sends the trace to memory; Trace() returns what was written.
  void RecordTrace() {
    trace_ = open_memstream(&trace_text_, &trace_size_);
    machine_.SetTrace(trace_);
  }
  std::string Trace() {
    std::fflush(trace_);
    return std::string(trace_text_, trace_size_);
  }

  VirtualClock clock_;
  Machine machine_{clock_};

 private:
  std::FILE* trace_ = nullptr;
  char* trace_text_ = nullptr;
  std::size_t trace_size_ = 0;
};

}  // namespace pc
