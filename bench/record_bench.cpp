// Recording speed and size: a 30-second run of the intro ended by a key at 30 s,
// recorded in one format at a time; virtual seconds per real second and the
// file's size in bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "host_common/key_names.h"
#include "intro/run_intro.h"
#include "linux_host/recording/recorder.h"
#include "linux_host/recording/recording_format.h"
#include "pc/clock.h"
#include "pc/machine.h"

namespace {

constexpr pc::Dots kKeyTime = 30 * pc::kDotsPerSecond;

void Record(benchmark::State& state, const std::string& extension) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("intro_record_bench_" + std::to_string(getpid()) + extension);
  double virtual_seconds = 0;
  for (auto _ : state) {
    host::OpenedRecordings recordings =
        host::OpenRecordings({{path.string(), host::RecordingFormatOf(extension)}}, {});
    if (recordings.error) {
      state.SkipWithError(recordings.error->c_str());
      return;
    }
    pc::VirtualClock clock;
    pc::Machine machine(clock);
    machine.ScheduleInput(pc::When{.kind = pc::When::Kind::kTime, .time = kKeyTime},
                          *host_common::ParseKeyName("space"));
    machine.AddObserver(recordings.recorder.get());
    const pc::RunResult result = machine.Run(RunIntro);
    if (result.end != pc::RunResult::End::kExited || !recordings.recorder->Errors().empty()) {
      state.SkipWithError("the recording failed");
      return;
    }
    virtual_seconds += static_cast<double>(clock.Now()) / pc::kDotsPerSecond;
  }
  state.counters["virtual_s_per_s"] =
      benchmark::Counter(virtual_seconds, benchmark::Counter::kIsRate);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}

BENCHMARK_CAPTURE(Record, gif, std::string(".gif"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Record, png, std::string(".png"))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Record, apng, std::string(".apng"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Record, mp4, std::string(".mp4"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Record, webm, std::string(".webm"))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
