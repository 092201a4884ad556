// Headless speed: virtual seconds run per real second, for a 30-second run of the
// intro ended by a key at 30 s, without and with writing every frame as PNG.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host_common/key_names.h"
#include "intro/run_intro.h"
#include "linux_host/files/frame_writer.h"
#include "pc/clock.h"
#include "pc/machine.h"

namespace {

constexpr pc::Dots kKeyTime = 30 * pc::kDotsPerSecond;

// Runs the intro as the headless host does; returns the virtual seconds it took.
double RunToKey(const std::optional<std::filesystem::path>& frames_dir) {
  std::optional<host::FrameWriter> frame_writer;
  if (frames_dir) frame_writer.emplace(*frames_dir);
  pc::VirtualClock clock;
  pc::Machine machine(clock);
  machine.ScheduleInput(pc::When{.kind = pc::When::Kind::kTime, .time = kKeyTime},
                        *host_common::ParseKeyName("space"));
  if (frame_writer) machine.AddObserver(&*frame_writer);
  const pc::RunResult result = machine.Run(RunIntro);
  if (result.end != pc::RunResult::End::kExited || (frame_writer && frame_writer->error())) {
    return 0;
  }
  return static_cast<double>(clock.Now()) / pc::kDotsPerSecond;
}

void Run(benchmark::State& state, const std::optional<std::filesystem::path>& frames_dir) {
  double virtual_seconds = 0;
  for (auto _ : state) {
    const double run_seconds = RunToKey(frames_dir);
    if (run_seconds == 0) {
      state.SkipWithError("the run did not end on its key");
      break;
    }
    virtual_seconds += run_seconds;
  }
  state.counters["virtual_s_per_s"] =
      benchmark::Counter(virtual_seconds, benchmark::Counter::kIsRate);
}

void BM_HeadlessWithoutFrames(benchmark::State& state) {
  Run(state, std::nullopt);
}

void BM_HeadlessWithFrames(benchmark::State& state) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("intro_headless_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  Run(state, directory);
  std::filesystem::remove_all(directory);
}

BENCHMARK(BM_HeadlessWithoutFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeadlessWithFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
