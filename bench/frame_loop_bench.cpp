// The cost of one frame-loop body on the stand-in PC, next to a plain memmove of
// the 2,560 bytes that the band's eight row moves shift.

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>

#include "display/vga.h"
#include "intro/scroller.h"
#include "pc/machine.h"
#include "platform/pc_services.h"

namespace {

benchmark::State* running_state = nullptr;

void BandBodies() {
  CaptureFont();
  ScrollPosition = 1;
  for (auto _ : *running_state) {
    ScrollBand();
    DrawScrollColumn(ScrollPosition);
    AdvanceScrollPosition();
    benchmark::DoNotOptimize(KeyWaiting());
  }
  ExitProgram(0);
}

void WholeBodies() {
  CaptureFont();
  ScrollPosition = 1;
  for (auto _ : *running_state) {
    WaitForRetraceStart();
    ScrollBand();
    DrawScrollColumn(ScrollPosition);
    AdvanceScrollPosition();
    benchmark::DoNotOptimize(KeyWaiting());
  }
  ExitProgram(0);
}

void RunOnMachine(benchmark::State& state, void (*program)()) {
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  machine.SetTimeLimit(~pc::Dots{0});
  running_state = &state;
  machine.Run(program);
  running_state = nullptr;
}

// The band's move, draw and key test, without waiting for the retrace.
void BM_FrameBodyWithoutWait(benchmark::State& state) {
  RunOnMachine(state, BandBodies);
}
BENCHMARK(BM_FrameBodyWithoutWait);

// The whole body, with the retrace wait on the virtual clock (one frame a body).
void BM_FrameBodyWithVirtualRetraceWait(benchmark::State& state) {
  RunOnMachine(state, WholeBodies);
}
BENCHMARK(BM_FrameBodyWithVirtualRetraceWait);

void BM_Memmove2560(benchmark::State& state) {
  std::array<unsigned char, 64000> framebuffer{};
  for (auto _ : state) {
    std::memmove(framebuffer.data() + 185 * 320, framebuffer.data() + 185 * 320 + 2, 2560);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Memmove2560);

}  // namespace

BENCHMARK_MAIN();
